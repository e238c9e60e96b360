// The `korvane` command: the game and its tools. Sub-commands live in their
// own files in app/ and register themselves (app/Command.h). The same main()
// serves both programs: `korvane` (headless, app/WindowDispatch.cpp hands
// window runs on) and `korvane-window` (every command, the window's too).
//
// Exit codes: 0 done; 1 the command's own failure (problems found, a save
// that cannot be read, progress that could not be saved); 2 the command line
// or a named file or folder is wrong.
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "app/Arguments.h"
#include "app/Command.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/StartMarks.h"
#include "engine/platform/BackgroundSaves.h"
#include "engine/platform/Paths.h"
#include "engine/platform/SaveFailures.h"

namespace {

// The command finished, but something the player would lose was not
// written: one line, and a failing exit code.
int ReportSaveFailures(int code) {
    if (!Engine::SaveFailures::Any()) return code;
    std::cerr << "korvane: progress cannot be saved: " << Engine::SaveFailures::Causes().front() << "\n";
    return code == 0 ? 1 : code;
}

// Ends the run with `code`. Where the program may leave without teardown,
// the saves still queued reach the disk and the log and the output are
// written out, and the process ends here.
int Leave(int code) {
    if (Korvane::App::LeaveWithoutTeardown()) {
        if (Engine::BackgroundSaves::Pending() > 0) Engine::BackgroundSaves::Wait();
        Engine::Log::Flush();
        std::cout.flush();
        std::cerr.flush();
        std::fflush(nullptr);
        std::_Exit(code);
    }
    return code;
}

} // namespace

int main(int argc, char** argv) {
    Engine::StartMarks::Note("main started");
    if (const auto& handover = Korvane::App::BeforeParse()) handover(argc, argv);
    CLI::App app{"Korvane: guide the city's traffic safely through its junctions."};
    app.set_version_flag("--version", std::string("korvane ") + KORVANE_VERSION);
    Korvane::App::AppOptions options;
    app.add_option("--data-dir", options.dataDir, "Folder for saves and preferences (default: the user's data folder)");
    app.add_option("--assets", options.assetsDir, "Assets folder to run from (default: the installed assets)");
    app.add_option("--seed", options.seed, "Seed for every random draw of the run (repeatable runs)")
        ->check(Korvane::App::Arguments::Seed());
    app.add_flag("--verbose", options.verbose, "Also echo the game's log to the terminal (it always goes to korvane.log in the data folder)");
    app.add_option("--lang", options.lang, "Interface language for this run (en, de, ar, ...), as the language page picks it");
    app.require_subcommand(0, 1);
    // Global folders take effect before any sub-command runs.
    app.parse_complete_callback([&options] {
        if (!options.assetsDir.empty())
            if (const std::string problem = Korvane::App::Arguments::AssetsFolderProblem(options.assetsDir);
                !problem.empty())
                Korvane::App::Arguments::Reject(problem);
        if (!options.dataDir.empty()) Engine::Paths::SetPersistentDataPath(options.dataDir);
        if (!options.assetsDir.empty()) Engine::Paths::SetAssetsPath(options.assetsDir);
        if (options.seed != 0) Engine::Random::InitState(options.seed);
        // The game's log is for the log file (and for --verbose): the
        // terminal shows what the command itself has to say. The file is the
        // player's data folder, even where a tool runs on a scratch copy.
        Engine::Log::SetConsoleEnabled(options.verbose);
        Engine::Log::SetFile((Engine::Paths::PersistentDataPath() / "korvane.log").string());
    });
    for (const auto& setup : Korvane::App::Commands()) setup(app, options);

    try {
        app.parse(argc, argv);
        if (app.get_subcommands().empty()) {
            // No sub-command: play. CLI11 takes its argument list last first.
            std::vector<std::string> args{"play"};
            for (int i = argc - 1; i >= 1; --i) args.emplace_back(argv[i]);
            app.parse(args);
        }
    } catch (const CLI::CallForHelp& e) {
        return app.exit(e);
    } catch (const CLI::CallForAllHelp& e) {
        return app.exit(e);
    } catch (const CLI::CallForVersion& e) {
        return app.exit(e);
    } catch (const CLI::RuntimeError& e) {
        return Leave(ReportSaveFailures(e.get_exit_code()));
    } catch (const CLI::ParseError& e) {
        // One short line instead of the parser's own text and usage hint.
        std::cerr << "korvane: " << e.what() << " (see korvane --help)\n";
        return Leave(2);
    }
    return Leave(ReportSaveFailures(0));
}

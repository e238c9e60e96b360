// The `korvane` command: the game and its tools. Sub-commands live in their
// own files in app/ and register themselves (app/Command.h).
#include <iostream>
#include <string>
#include <vector>

#include "app/Command.h"
#include "engine/core/Random.h"
#include "engine/platform/Paths.h"

int main(int argc, char** argv) {
    CLI::App app{"Korvane: guide the city's traffic safely through its junctions."};
    app.set_version_flag("--version", std::string("korvane ") + KORVANE_VERSION);
    Korvane::App::AppOptions options;
    app.add_option("--data-dir", options.dataDir, "Folder for saves and preferences (default: the user's data folder)");
    app.add_option("--assets", options.assetsDir, "Assets folder to run from (default: the installed assets)");
    app.add_option("--seed", options.seed, "Seed for every random draw of the run (repeatable runs)");
    app.require_subcommand(0, 1);
    // Global folders take effect before any sub-command runs.
    app.parse_complete_callback([&options] {
        if (!options.dataDir.empty()) Engine::Paths::SetPersistentDataPath(options.dataDir);
        if (!options.assetsDir.empty()) Engine::Paths::SetAssetsPath(options.assetsDir);
        if (options.seed != 0) Engine::Random::InitState(options.seed);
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
    } catch (const CLI::ParseError& e) {
        return app.exit(e);
    }
    return 0;
}

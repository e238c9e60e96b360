// `korvane` is the headless program: it links no window, GL, picture or
// sound-device library, so a bot run, a replay or a look at the progress
// starts in a few milliseconds. Runs that need those libraries are handed,
// arguments unchanged, to `korvane-window`, installed beside it, by exec, so
// the player still types `korvane`:
//   - no sub-command (the game in a window), `play` and `screenshot`;
//   - `validate`, which decodes every picture and sound as the game would;
//   - `autoplay --record-audio`, which records what the mixer plays.
// Help and version are answered here; the window commands show in the list.
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <iostream>
#include <set>
#include <string>
#include <string_view>

#include "app/Command.h"
#include "engine/core/Log.h"

namespace {

// The global options that take a value (app/main.cpp).
const std::set<std::string_view> kValueOptions = {"--data-dir", "--assets", "--seed", "--lang"};
const std::set<std::string_view> kWindowCommands = {"play", "screenshot", "validate"};

bool NeedsWindowProgram(int argc, char** argv) {
    int i = 1;
    for (; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "-h" || arg == "--help" || arg == "--help-all" || arg == "--version") return false;
        if (arg.empty() || arg[0] != '-') break;
        if (kValueOptions.count(arg)) ++i; // its value
    }
    if (i >= argc) return true; // no sub-command: play
    const std::string_view command = argv[i];
    if (kWindowCommands.count(command)) return true;
    if (command == "autoplay")
        for (int j = i + 1; j < argc; ++j)
            if (std::string_view a = argv[j]; a == "--record-audio" || a.rfind("--record-audio=", 0) == 0) return true;
    return false;
}

[[noreturn]] void RunWindowProgram(char** argv) {
    std::error_code ec;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    const std::filesystem::path window = (ec ? std::filesystem::path(argv[0]) : self).parent_path() / "korvane-window";
    const std::string path = window.string();
    // argv[0] stays as the player typed it: help and messages name `korvane`.
    ::execv(path.c_str(), argv);
    std::cerr << "korvane: this needs the window program '" << path << "', which cannot be started: "
              << std::strerror(errno) << "\n";
    std::exit(2);
}

const bool kHandover = [] {
    Korvane::App::BeforeParse() = [](int argc, char** argv) {
        if (NeedsWindowProgram(argc, argv)) RunWindowProgram(argv);
        // A headless run is over in a moment: its log is written out as it
        // ends (and at each warning or error) rather than line by line, and
        // it leaves without taking its stores and caches apart.
        Engine::Log::SetFlushEveryLine(false);
        Korvane::App::LeaveWithoutTeardown() = true;
    };
    return true;
}();

// Listed with the other commands; a run of either never gets here.
KORVANE_COMMAND([](CLI::App& app, const Korvane::App::AppOptions&) {
    app.add_subcommand("play", "Play in a window, from the start unless a level or scene is named")->allow_extras();
    app.add_subcommand("screenshot", "Run a scene or level for a while without a display and save the frame as PNG")
        ->allow_extras();
})

} // namespace

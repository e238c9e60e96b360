#pragma once
// Sub-commands of `korvane` register themselves here, each from its own
// source file in app/:
//
//   KORVANE_COMMAND([](CLI::App& app, const AppOptions& options) {
//       auto* cmd = app.add_subcommand("progress", "Show the saved progress");
//       cmd->callback([&options] { ... throw CLI::RuntimeError(code) to exit non-zero ... });
//   })
//
// The global options (data and assets folders) are applied before any
// sub-command's callback runs.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>

namespace Korvane::App {

struct AppOptions {
    std::string dataDir;
    std::string assetsDir;
    // Seeds the run's one random source, so every draw repeats (0: not set).
    uint64_t seed = 0;
    // Echo the log to the terminal.
    bool verbose = false;
    // The interface language for the run, picked as the options page does.
    std::string lang;
};

using CommandSetup = std::function<void(CLI::App&, const AppOptions&)>;

inline std::vector<CommandSetup>& Commands() {
    static std::vector<CommandSetup> commands;
    return commands;
}

inline bool AddCommand(CommandSetup setup) {
    Commands().push_back(std::move(setup));
    return true;
}

// Looks at the command line before it is parsed and may hand the whole run
// to another program (the headless korvane passes window runs to
// korvane-window); returns only when this program is to run it.
using Handover = std::function<void(int argc, char** argv)>;

inline Handover& BeforeParse() {
    static Handover handover;
    return handover;
}

// Whether the program leaves as soon as its command is done and what it
// wrote is out (log, output, queued saves), without taking apart what the
// run built: the headless program, whose every world is gone by then,
// spends no time freeing memory the system takes back at once.
inline bool& LeaveWithoutTeardown() {
    static bool leave = false;
    return leave;
}

} // namespace Korvane::App

#define KORVANE_COMMAND_CONCAT_INNER(a, b) a##b
#define KORVANE_COMMAND_CONCAT(a, b) KORVANE_COMMAND_CONCAT_INNER(a, b)
#define KORVANE_COMMAND(SETUP)                                                                                  \
    namespace {                                                                                                 \
    [[maybe_unused]] const bool KORVANE_COMMAND_CONCAT(_korvaneCommand, __LINE__) = ::Korvane::App::AddCommand(SETUP); \
    }

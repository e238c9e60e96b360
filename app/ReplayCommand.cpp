// korvane replay FILE: plays a recorded autoplay run again from its taps and
// prints the same JSON line the run printed.
#include <iostream>

#include <nlohmann/json.hpp>
#include <memory>
#include <optional>
#include <string>

#include "app/Command.h"
#include "engine/core/Log.h"
#include "game/bot/AutoplaySession.h"
#include "game/bot/ScratchDataFolder.h"
#include "game/bot/TapRecording.h"

namespace {

using Korvane::Bot::AutoplayResult;
using Korvane::Bot::AutoplaySession;
using Korvane::Bot::TapRecording;

// Gives -1 when the line has no whole-number wallMs. With exceptions off, malformed text parses to
// a discarded value, which is not an object, so the same test covers it.
int64_t RecordedWallMs(const std::string& line) {
    const auto json = nlohmann::json::parse(line, nullptr, /*allow_exceptions=*/false);
    if (!json.is_object() || !json.contains("wallMs") || !json["wallMs"].is_number_integer()) return -1;
    return json["wallMs"].get<int64_t>();
}

void Replay(const std::string& file, bool verbose, const Korvane::App::AppOptions& app) {
    if (verbose) Engine::Log::SetConsoleEnabled(true);
    std::string error;
    const auto recording = TapRecording::Load(file, error);
    if (!recording) {
        std::cerr << "korvane replay: " << error << "\n";
        throw CLI::RuntimeError(2);
    }
    std::optional<Korvane::ScratchDataFolder> scratch;
    // Created before the session and, being declared first, destroyed after it, so the folder
    // outlasts everything the session does. With --data-dir none is made.
    if (app.dataDir.empty()) scratch.emplace();

    AutoplaySession session(AutoplaySession::Options{});
    const AutoplayResult result = session.Replay(*recording);
    // Code 2 means there was no replay to judge, as with a recording that fails to load; code 1 is
    // kept for a replay that ran and differed.
    if (result.Status == AutoplayResult::NotRun) {
        std::cerr << "korvane replay: " << session.Error() << "\n";
        throw CLI::RuntimeError(2);
    }
    // Without a recorded line there is nothing to compare, so the new result is printed and the
    // command succeeds.
    if (recording->ResultLine.empty()) {
        std::cout << result.ToJsonLine() << std::endl;
        return;
    }
    // The run is reproduced when everything but the wall-clock time agrees;
    // then the recorded line itself is the answer, byte for byte.
    AutoplayResult timed = result;
    // If the recording says 5200 ms and the replay took 310, the copy gets 5200, so time alone
    // cannot cause a mismatch. The untouched result keeps 310 for printing.
    timed.WallMs = RecordedWallMs(recording->ResultLine);
    if (timed.ToJsonLine() == recording->ResultLine) {
        std::cout << recording->ResultLine << std::endl;
        return;
    }
    // The new line goes to standard output and the recorded one to standard error, so a reader of
    // standard output still gets a single JSON line.
    std::cout << result.ToJsonLine() << std::endl;
    std::cerr << "korvane replay: the replay differs from the recorded run, which printed:\n"
              << recording->ResultLine << "\n";
    throw CLI::RuntimeError(1);
}

} // namespace

KORVANE_COMMAND([](CLI::App& app, const Korvane::App::AppOptions& options) {
    // The callback runs after this function has returned, so the option targets are shared
    // pointers that it captures by value.
    auto file = std::make_shared<std::string>();
    auto verbose = std::make_shared<bool>(false);
    auto* cmd = app.add_subcommand("replay", "Play a recorded autoplay run again and print its JSON line");
    cmd->add_option("file", *file, "A recording made with korvane autoplay --record")->required();
    cmd->add_flag("--verbose", *verbose, "Show the game's log while it plays");
    cmd->callback([file, verbose, &options] { Replay(*file, *verbose, options); });
})

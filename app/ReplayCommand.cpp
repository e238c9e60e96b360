// korvane replay FILE: plays a recorded autoplay run again from its taps and
// prints the same JSON line the run printed.
#include <iostream>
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

void Replay(const std::string& file, bool verbose, const Korvane::App::AppOptions& app) {
    Engine::Log::SetConsoleEnabled(verbose);
    std::string error;
    const auto recording = TapRecording::Load(file, error);
    if (!recording) {
        std::cerr << "korvane replay: " << error << "\n";
        throw CLI::RuntimeError(2);
    }
    std::optional<Korvane::Bot::ScratchDataFolder> scratch;
    if (app.dataDir.empty()) scratch.emplace();

    AutoplaySession session(AutoplaySession::Options{});
    const AutoplayResult result = session.Replay(*recording);
    if (result.Status == AutoplayResult::NotRun) {
        std::cerr << "korvane replay: " << session.Error() << "\n";
        throw CLI::RuntimeError(2);
    }
    std::cout << result.ToJsonLine() << std::endl;
}

} // namespace

KORVANE_COMMAND([](CLI::App& app, const Korvane::App::AppOptions& options) {
    auto file = std::make_shared<std::string>();
    auto verbose = std::make_shared<bool>(false);
    auto* cmd = app.add_subcommand("replay", "Play a recorded autoplay run again and print its JSON line");
    cmd->add_option("file", *file, "A recording made with korvane autoplay --record")->required();
    cmd->add_flag("--verbose", *verbose, "Show the game's log while it plays");
    cmd->callback([file, verbose, &options] { Replay(*file, *verbose, options); });
})

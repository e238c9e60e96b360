// korvane autoplay --level N [--chaos] [--seed S] [--policy smart|idle|random|tutorial|careless]
//                  [--record FILE] [--record-audio FILE.wav] [--mute]: plays a
// level headless with the bot and prints the result as one JSON line. With
// --record-audio the level plays at the pace of a real clock and what the
// mixer played is written as a WAV file. With --all, every level and many
// seeds, and a table of the results (see AutoplayTable).
#include <algorithm>
#include <iostream>
#include <memory>
#include <optional>
#include <string>

#include "app/Arguments.h"
#include "app/AutoplayTable.h"
#include "app/Command.h"
#include "engine/audio/AudioDevice.h"
#include "engine/core/Log.h"
#include "engine/platform/Prefs.h"
#include "game/bot/AutoplaySession.h"
#include "game/bot/TapRecording.h"
#include "game/bot/BotPolicy.h"
#include "game/bot/ScratchDataFolder.h"

namespace {

using Korvane::Bot::AutoplayResult;
using Korvane::Bot::AutoplaySession;

struct AutoplayArgs {
    int level = 1;
    bool chaos = false;
    uint64_t seed = 0;
    bool seedGiven = false;
    // Empty: the learner for the tutorial (level 0), smart for the levels.
    std::string policy;
    std::string record;
    std::string recordAudio;
    bool mute = false;
    double timeLimit = 1800.0;
    bool verbose = false;
    bool all = false;
    int seeds = 10;
    int jobs = 0;
};

void Autoplay(const AutoplayArgs& a, const Korvane::App::AppOptions& app) {
    if (a.all) {
        Korvane::App::AutoplayTableArgs t;
        t.chaos = a.chaos;
        t.seeds = a.seeds;
        t.policy = *Korvane::Bot::ParsePolicy(a.policy.empty() ? "smart" : a.policy);
        t.jobs = a.jobs;
        t.timeLimit = std::min(a.timeLimit, 600.0);
        if (const int code = Korvane::App::RunAutoplayTable(t); code != 0) throw CLI::RuntimeError(code);
        return;
    }
    // The result line is the output; the game's own log only when asked.
    if (a.verbose) Engine::Log::SetConsoleEnabled(true);
    AutoplaySession::Options o;
    o.Level = a.level;
    o.Chaos = a.chaos;
    // The run's own seed, else the global one, else 1: a run is always seeded.
    o.Seed = a.seedGiven ? a.seed : (app.seed != 0 ? app.seed : 1);
    o.Policy = *Korvane::Bot::ParsePolicy(!a.policy.empty() ? a.policy : (a.level == 0 ? "tutorial" : "smart"));
    o.TimeLimitSeconds = a.timeLimit;

    // A bot's run must neither depend on nor change a player's saves; an
    // explicit --data-dir is used as given.
    std::optional<Korvane::ScratchDataFolder> scratch;
    if (app.dataDir.empty()) scratch.emplace();
    // The player's sound switch, off: the run is heard as a muted game.
    if (a.mute) {
        Engine::Prefs::SetInt("sound", 0);
        Engine::Prefs::Save();
    }
    // A folder given on purpose keeps its progress as it is.
    o.UnlockChaos = scratch.has_value();

    o.RealTime = !a.recordAudio.empty();
    if (o.RealTime) {
        Engine::AudioDevice::PreferSilentOutput(); // the recording is the output
        if (!Engine::AudioDevice::Ensure()) {
            std::cerr << "korvane autoplay: no audio output to record\n";
            throw CLI::RuntimeError(2);
        }
        Engine::AudioDevice::BeginCapture();
    }
    AutoplaySession session(o);
    const AutoplayResult result = session.Run();
    if (o.RealTime) {
        std::string error;
        if (!Engine::AudioDevice::WriteWav(a.recordAudio, Engine::AudioDevice::EndCapture(), error)) {
            std::cerr << "korvane autoplay: the audio could not be written: " << error << "\n";
            throw CLI::RuntimeError(2);
        }
    }
    if (result.Status == AutoplayResult::NotRun) {
        std::cerr << "korvane autoplay: " << session.Error() << "\n";
        throw CLI::RuntimeError(2);
    }
    if (!a.record.empty()) {
        std::string error;
        Korvane::Bot::TapRecording recording = session.Recording();
        recording.ResultLine = result.ToJsonLine();
        if (!recording.Save(a.record, error)) {
            std::cerr << "korvane autoplay: the recording could not be written: " << error << "\n";
            throw CLI::RuntimeError(2);
        }
    }
    std::cout << result.ToJsonLine() << std::endl;
}

} // namespace

KORVANE_COMMAND([](CLI::App& app, const Korvane::App::AppOptions& options) {
    auto a = std::make_shared<AutoplayArgs>();
    auto* cmd = app.add_subcommand(
        "autoplay",
        "Play a level headless with a bot and print the result as JSON. Unless --data-dir is given, the run uses a "
        "scratch data folder that is removed afterwards: it neither reads nor changes the player's saves");
    cmd->add_option("--level", a->level, "Level to play (0 is the tutorial)")
        ->capture_default_str()
        ->check(Korvane::App::Arguments::Level());
    cmd->add_flag("--chaos", a->chaos, "Play the level's Rush Hour variant");
    cmd->add_option("--seed", a->seed, "Seed of the run's random draws (default: the global --seed, else 1)")
        ->check(Korvane::App::Arguments::Seed())
        ->each([a](const std::string&) { a->seedGiven = true; });
    cmd->add_option("--policy", a->policy, "How the bot plays (default: tutorial for level 0, smart for the levels)")
        ->check(CLI::IsMember({"smart", "idle", "random", "tutorial", "careless"}));
    cmd->add_option("--record", a->record, "Write the run's taps to this file, for korvane replay");
    cmd->add_option("--record-audio", a->recordAudio,
                    "Play at real-time pace and write what the mixer played to this WAV file");
    cmd->add_flag("--mute", a->mute, "Play with the game's sound switched off");
    cmd->add_option("--time-limit", a->timeLimit, "Give up a level that has not ended after this many game seconds")
        ->capture_default_str()
        ->check(Korvane::App::Arguments::Seconds(0.001, 86400.0));
    cmd->add_flag("--verbose", a->verbose, "Show the game's log while it plays");
    cmd->add_flag("--all", a->all, "Play every level with seeds 1..N and print a table");
    cmd->add_option("--seeds", a->seeds, "With --all: seeds 1 to N")->capture_default_str()->check(CLI::PositiveNumber);
    cmd->add_option("--jobs", a->jobs, "With --all: worker processes (default: one per core)")->check(CLI::NonNegativeNumber);
    cmd->callback([a, &options] { Autoplay(*a, options); });
})

#pragma once
// One headless run of a level: opens the level scene in a fresh world as a
// run of the game reaches it, taps its goal page's start (or Rush Hour)
// button, spending a stamina point as a player does, and plays it with
// the bot (or with the taps of a recording) until the level ends. Every tap
// goes through the real input path: a screen point handed to the scripted
// input source, which the level manager turns into a world point and a
// circle cast exactly as it does for a finger.
//
// A run is repeatable: it seeds the world's random source, steps the world
// with a fixed frame time of 1/60 s, and its bot draws nothing from the
// world's random source, so the same options (or the recording of a run)
// give the same result.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "game/bot/AutoplayResult.h"
#include "game/bot/BotPolicy.h"
#include "game/bot/TapRecording.h"

namespace Korvane::Bot {

class AutoplaySession {
public:
    struct Options {
        int Level = 1;
        bool Chaos = false;
        uint64_t Seed = 1;
        BotPolicy Policy = BotPolicy::Smart;
        // Game time after the start at which an unended level is given up.
        double TimeLimitSeconds = 1800.0;
        // Play at the pace of a real clock instead of as fast as possible, so
        // that the mixer plays every sound as a player would hear it (taps and
        // results do not change), and go on for TailSeconds after the end so
        // the last sounds ring out.
        bool RealTime = false;
        double TailSeconds = 2.0;
        // A --chaos run on a level with fewer than three stars gives it three
        // first, so that its Rush Hour button opens (for scratch data only).
        bool UnlockChaos = true;
    };

    static constexpr float FrameTime = 1.0f / 60.0f;
    static constexpr int ScreenWidth = 1080;
    static constexpr int ScreenHeight = 1920;
    // Build index of level 0.
    static constexpr int FirstLevelBuildIndex = 4;

    explicit AutoplaySession(Options options) : _options(options) {}

    // Plays with the bot of the options' policy.
    AutoplayResult Run();
    // Plays the taps of `recording` at their frames (its options replace
    // this session's).
    AutoplayResult Replay(const TapRecording& recording);

    // The run's taps (after Run or Replay).
    const TapRecording& Recording() const { return _recording; }
    // Why the level could not be played, when the status is NotRun.
    const std::string& Error() const { return _error; }

    // Called after every frame of play, with the number of frames played
    // (tests watch a run with it).
    std::function<void(int64_t)> OnFrame;

private:
    AutoplayResult Play(const TapRecording* replay);

    Options _options;
    TapRecording _recording;
    std::string _error;
};

} // namespace Korvane::Bot

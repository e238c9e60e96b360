/*
 * Plays one level from load to result. Run and Replay both end in Play, which builds a fresh
 * runtime, opens the level scene, gets past the goal page and then steps fixed frames while a bot
 * or a recording supplies the taps. Options are copied into the result and the new recording
 * before anything can fail. An early return therefore still names the run it belongs to, keeps the
 * status NotRun and leaves its reason in _error.
 */
#include "game/bot/AutoplaySession.h"

#include "game/level/SceneStart.h"

#include <chrono>
#include <cmath>
#include <memory>
#include <thread>

#include "engine/audio/AudioDevice.h"
#include "engine/core/Random.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/input/ScriptedInput.h"
#include "engine/render/Camera.h"
#include "game/level/EndGameInfo.h"
#include "game/level/GameManager.h"
#include "game/progress/GameProgress.h"
#include "game/screens/GoalPageStart.h"
#include "game/screens/GoalScreen.h"
#include "game/screens/InGameUIManager.h"
#include "game/bot/TrafficBot.h"

namespace Korvane::Bot {
namespace {

// Frames a tap on the start button may take to start the level.
constexpr int MaxStartFrames = 10;

// The screen size of the phone the bot plays on, for the length of a run.
class ScreenSizeScope {
public:
    // The old size is read in the initialisers, before the body changes it, so the destructor can
    // put it back on every way out of a run.
    ScreenSizeScope(int width, int height) : _width(Engine::Screen::width()), _height(Engine::Screen::height()) {
        Engine::Screen::SetSize(width, height);
    }
    ~ScreenSizeScope() { Engine::Screen::SetSize(_width, _height); }
    ScreenSizeScope(const ScreenSizeScope&) = delete;
    ScreenSizeScope& operator=(const ScreenSizeScope&) = delete;

private:
    int _width, _height;
};

// The end-game info decides the status: while the manager has none the level is still running, so
// the run counts as Unfinished with no stars, though the other counts are kept.
void FillCounts(AutoplayResult& result, const GameManager& manager) {
    result.Delivered = manager.CurrentScore();
    result.Needed = manager.MaxPoints;
    result.Angry = manager.AngryCount();
    result.Accidents = manager.GetAccidentCount();
    result.VIPCrashed = manager.VIPHasCrashed();
    if (const auto& info = manager.LastEndGameInfo()) {
        result.Status = EndGameInfo::StatusName(info->Status);
        result.Stars = manager.LastStars();
    } else {
        result.Status = AutoplayResult::Unfinished;
        result.Stars = 0;
    }
}

} // namespace

AutoplayResult AutoplaySession::Run() { return Play(nullptr); }

// Overwrites this session's own options, so a later Run on the same session plays the recorded
// level, seed and policy. The pacing options stay as they were.
AutoplayResult AutoplaySession::Replay(const TapRecording& recording) {
    _options.Level = recording.Level;
    _options.Chaos = recording.Chaos;
    _options.Seed = recording.Seed;
    _options.Policy = recording.Policy;
    return Play(&recording);
}

AutoplayResult AutoplaySession::Play(const TapRecording* replay) {
    AutoplayResult result;
    result.Level = _options.Level;
    result.Chaos = _options.Chaos;
    result.Seed = _options.Seed;
    result.Policy = _options.Policy;
    _recording = TapRecording{};
    _recording.Level = _options.Level;
    _recording.Chaos = _options.Chaos;
    _recording.Seed = _options.Seed;
    _recording.Policy = _options.Policy;
    _error.clear();

    // A bot's run is heard only through a recording, never on the speakers.
    Engine::AudioDevice::PreferSilentOutput();
    // Declared before the runtime and so destroyed after it: the world is gone before the screen
    // gets its old size back.
    const ScreenSizeScope screen(ScreenWidth, ScreenHeight);
    Engine::Runtime rt;
    // A bot's run is never drawn.
    rt.SetNothingDraws(true);
    // Seeded before the scene opens, so that random draws made while loading also follow from the
    // seed.
    Engine::Random::InitState(_options.Seed);
    auto input = std::make_shared<Engine::ScriptedInput>();
    Engine::Input::SetSource(input);

    // Level 1 is build index 5. With 10 scenes in the build, index 9 is the last, so levels 0 to 5
    // pass and level 6 is refused.
    const int buildIndex = FirstLevelBuildIndex + _options.Level;
    if (_options.Level < 0 || buildIndex >= Engine::SceneManager::sceneCountInBuildSettings()) {
        _error = "level " + std::to_string(_options.Level) + " is not in the build (levels 0 to " +
                 std::to_string(Engine::SceneManager::sceneCountInBuildSettings() - FirstLevelBuildIndex - 1) + ")";
        return result;
    }
    // The Rush Hour variant opens at three stars: the bot plays it as a
    // player who has them (on its own scratch data only).
    if (_options.Chaos && _options.UnlockChaos) {
        // The progress is loaded before its stars are read, and only a count below three is
        // raised.
        GameManager::LoadData(false);
        if (SavedData::GameProgress::ToStarCount(SavedData::GameProgress::GetState(_options.Level)) < 3)
            SavedData::GameProgress::SetStar(_options.Level, 3, false);
    }
    std::string loadError;
    // Open gets a callback that steps this runtime, so frames can pass while the scene is being
    // opened.
    if (!SceneStart::Open(buildIndex, [&rt] { rt.Step(FrameTime); }, loadError)) {
        _error = "the scene of level " + std::to_string(_options.Level) + " did not load: " + loadError;
        return result;
    }
    const Engine::Ref<GameManager> manager = GameManager::Instance;
    // A manager is accepted only if it belongs to the active scene; one from another scene would
    // have the bot play against the wrong state.
    if (!manager || &manager->gameObject().scene() != &Engine::SceneManager::GetActiveScene()) {
        _error = "the scene of level " + std::to_string(_options.Level) + " has no Korvane::GameManager";
        return result;
    }
    if (!Engine::Camera::main()) {
        _error = "the scene of level " + std::to_string(_options.Level) + " has no main camera to tap through";
        return result;
    }

    // The goal page opens with the scene's first frame; then its start (or
    // Rush Hour) button is tapped like any other tap, and the level runs
    // from the frame the tap lands in.
    // The tutorial has no goal page: it runs from the moment it opens.
    rt.Step(FrameTime);
    // Kept in a variable because the checks below depend on whether there was a page at first. A
    // page without the wanted button is an error, while no page at all skips the wait for a start.
    const bool hasPage = GoalPageStart::Page() != nullptr;
    const auto button = GoalPageStart::ButtonPoint(_options.Chaos);
    if (hasPage && !button) {
        _error = "the goal page of level " + std::to_string(_options.Level) + " has no " +
                 (_options.Chaos ? "Rush Hour" : "start") + " button";
        return result;
    }
    if (button) input->Tap(*button);
    // The tap takes effect only as frames are stepped. The loop stops at the first frame that
    // reports a start, so no frames of play are lost before the bot takes over.
    for (int i = 0; hasPage && i < MaxStartFrames && !GoalPageStart::Started(); ++i) rt.Step(FrameTime);
    if (hasPage && !GoalPageStart::Started()) {
        const GoalScreen* page = GoalPageStart::Page();
        // The stamina panel is looked at first, so a Rush Hour run that lacks stamina is not
        // reported as locked.
        const bool noStamina = page && page->AdPanel && page->AdPanel->activeInHierarchy();
        _error = "level " + std::to_string(_options.Level) + " did not start from its goal page" +
                 (noStamina ? ": no stamina left (the out-of-stamina panel opened)"
                  : _options.Chaos ? ": its Rush Hour variant is locked"
                                   : "");
        return result;
    }

    TrafficBot bot(_options.Policy, _options.Seed);
    size_t nextReplayTap = 0;
    const double startTime = Engine::Time::timeAsDouble();
    // A replay lasts as many frames as were recorded and ignores the time limit. For a bot, the
    // default 1800 s at 1/60 s gives 108000 frames.
    const int64_t maxFrames = replay ? replay->Frames
                                     : static_cast<int64_t>(std::ceil(_options.TimeLimitSeconds / FrameTime));
    const auto wallStart = std::chrono::steady_clock::now();
    int64_t frames = 0;
    // In real time, frame n is not stepped before n frame times have passed.
    const auto pace = [&](int64_t frame) {
        if (!_options.RealTime) return;
        // Waits for a moment counted from the start, not for a length of time, so a slow frame is
        // caught up by the next ones and delays do not add up.
        std::this_thread::sleep_until(wallStart + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                                      std::chrono::duration<double>(frame * static_cast<double>(FrameTime))));
    };
    // The manager is tested on each turn because a frame may destroy it.
    while (frames < maxFrames && manager && !manager->LastEndGameInfo()) {
        if (replay) {
            // Taps must be sorted by frame: only an exact match is played, so one whose frame has
            // already passed would hold back all that follow. Several taps on the same frame are
            // all handed over before the step.
            while (nextReplayTap < replay->Taps.size() && replay->Taps[nextReplayTap].Frame == frames) {
                const auto& tap = replay->Taps[nextReplayTap++];
                input->Tap({static_cast<float>(tap.X), static_cast<float>(tap.Y)});
                _recording.Taps.push_back(tap);
            }
        } else {
            if (const auto point = bot.Decide(input->idle())) {
                // The bot's point is rounded to whole pixels and the rounded point is what gets
                // tapped. A point at x 540.6 is both tapped and recorded as 541, so a replay sends
                // the same input.
                const TapRecording::Tap tap{frames, static_cast<int>(std::lround(point->x)),
                                            static_cast<int>(std::lround(point->y))};
                input->Tap({static_cast<float>(tap.X), static_cast<float>(tap.Y)});
                _recording.Taps.push_back(tap);
            }
        }
        pace(frames);
        rt.Step(FrameTime);
        ++frames;
        if (OnFrame) OnFrame(frames);
    }
    const auto wallEnd = std::chrono::steady_clock::now();
    if (_options.RealTime) {
        // The default 2 s tail is 120 frames. They continue the frame numbers for pacing but are
        // not added to the frame count, and the wall time was taken before them.
        const auto tail = static_cast<int64_t>(std::ceil(_options.TailSeconds / FrameTime));
        for (int64_t i = 0; i < tail; ++i) {
            pace(frames + i);
            rt.Step(FrameTime);
        }
    }

    result.Frames = frames;
    result.SimulatedSeconds = Engine::Time::timeAsDouble() - startTime;
    result.WallMs = std::chrono::duration_cast<std::chrono::milliseconds>(wallEnd - wallStart).count();
    // With the manager gone there is nothing to read, so the counts stay at zero.
    if (manager) FillCounts(result, *manager);
    else result.Status = AutoplayResult::Unfinished;
    _recording.Frames = frames;
    return result;
}

} // namespace Korvane::Bot

#include "game/bot/AutoplaySession.h"

#include "game/level/LevelStart.h"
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
#include "game/screens/InGameUIManager.h"
#include "game/bot/TrafficBot.h"

namespace Korvane::Bot {
namespace {

// The screen size of the phone the bot plays on, for the length of a run.
class ScreenSizeScope {
public:
    ScreenSizeScope(int width, int height) : _width(Engine::Screen::width()), _height(Engine::Screen::height()) {
        Engine::Screen::SetSize(width, height);
    }
    ~ScreenSizeScope() { Engine::Screen::SetSize(_width, _height); }
    ScreenSizeScope(const ScreenSizeScope&) = delete;
    ScreenSizeScope& operator=(const ScreenSizeScope&) = delete;

private:
    int _width, _height;
};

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
    const ScreenSizeScope screen(ScreenWidth, ScreenHeight);
    Engine::Runtime rt;
    Engine::Random::InitState(_options.Seed);
    auto input = std::make_shared<Engine::ScriptedInput>();
    Engine::Input::SetSource(input);

    const int buildIndex = FirstLevelBuildIndex + _options.Level;
    if (_options.Level < 0 || buildIndex >= Engine::SceneManager::sceneCountInBuildSettings()) {
        _error = "level " + std::to_string(_options.Level) + " is not in the build (levels 0 to " +
                 std::to_string(Engine::SceneManager::sceneCountInBuildSettings() - FirstLevelBuildIndex - 1) + ")";
        return result;
    }
    std::string loadError;
    if (!SceneStart::Open(buildIndex, [&rt] { rt.Step(FrameTime); }, loadError)) {
        _error = "the scene of level " + std::to_string(_options.Level) + " did not load: " + loadError;
        return result;
    }
    const Engine::Ref<GameManager> manager = GameManager::Instance;
    if (!manager || &manager->gameObject().scene() != &Engine::SceneManager::GetActiveScene()) {
        _error = "the scene of level " + std::to_string(_options.Level) + " has no Korvane::GameManager";
        return result;
    }
    if (!Engine::Camera::main()) {
        _error = "the scene of level " + std::to_string(_options.Level) + " has no main camera to tap through";
        return result;
    }

    // The goal page opens, then its start button is pressed.
    LevelStart::OpenGoalPage();
    rt.Step(FrameTime);
    LevelStart::PressStart(_options.Chaos);

    TrafficBot bot(_options.Policy, _options.Seed);
    size_t nextReplayTap = 0;
    const double startTime = Engine::Time::timeAsDouble();
    const int64_t maxFrames = replay ? replay->Frames
                                     : static_cast<int64_t>(std::ceil(_options.TimeLimitSeconds / FrameTime));
    const auto wallStart = std::chrono::steady_clock::now();
    int64_t frames = 0;
    // In real time, frame n is not stepped before n frame times have passed.
    const auto pace = [&](int64_t frame) {
        if (!_options.RealTime) return;
        std::this_thread::sleep_until(wallStart + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                                      std::chrono::duration<double>(frame * static_cast<double>(FrameTime))));
    };
    while (frames < maxFrames && manager && !manager->LastEndGameInfo()) {
        if (replay) {
            while (nextReplayTap < replay->Taps.size() && replay->Taps[nextReplayTap].Frame == frames) {
                const auto& tap = replay->Taps[nextReplayTap++];
                input->Tap({static_cast<float>(tap.X), static_cast<float>(tap.Y)});
                _recording.Taps.push_back(tap);
            }
        } else {
            if (const auto point = bot.Decide(input->idle())) {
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
        const auto tail = static_cast<int64_t>(std::ceil(_options.TailSeconds / FrameTime));
        for (int64_t i = 0; i < tail; ++i) {
            pace(frames + i);
            rt.Step(FrameTime);
        }
    }

    result.Frames = frames;
    result.SimulatedSeconds = Engine::Time::timeAsDouble() - startTime;
    result.WallMs = std::chrono::duration_cast<std::chrono::milliseconds>(wallEnd - wallStart).count();
    if (manager) FillCounts(result, *manager);
    else result.Status = AutoplayResult::Unfinished;
    _recording.Frames = frames;
    return result;
}

} // namespace Korvane::Bot

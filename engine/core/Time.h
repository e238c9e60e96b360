#pragma once
// The game clock. The frame loop (Runtime::Step) is the only writer.
//
// deltaTime is the scaled time of the frame (0 while timeScale is 0); inside
// a fixed step it is the fixed step length. Game time stops with timeScale 0,
// and so do the fixed steps.

#include <cstdint>

namespace Engine {

class Time {
public:
    static float deltaTime();
    static float unscaledDeltaTime() { return _unscaledDeltaTime; }
    static float fixedDeltaTime() { return _fixedDeltaTime; }
    static void SetFixedDeltaTime(float seconds);
    static float timeScale() { return _timeScale; }
    static void SetTimeScale(float scale);
    // Scaled seconds since the run started, as of the current frame.
    static float time() { return static_cast<float>(_time); }
    static double timeAsDouble() { return _time; }
    static float fixedTime() { return static_cast<float>(_fixedTime); }
    static float unscaledTime() { return static_cast<float>(_unscaledTime); }
    static double unscaledTimeAsDouble() { return _unscaledTime; }
    // Real seconds since the run started (virtual in tests and headless runs).
    static float realtimeSinceStartup() { return static_cast<float>(_unscaledTime); }
    static int64_t frameCount() { return _frameCount; }
    static bool inFixedTimeStep() { return _inFixedStep; }
    // Largest scaled delta one frame may carry, so a stall never floods the
    // physics with catch-up steps.
    static float maximumDeltaTime() { return _maximumDeltaTime; }
    static void SetMaximumDeltaTime(float seconds) { _maximumDeltaTime = seconds; }
    // Frames per second the window loop aims for; -1 for as fast as possible.
    static int targetFrameRate() { return _targetFrameRate; }
    static void SetTargetFrameRate(int fps) { _targetFrameRate = fps; }

private:
    friend class Runtime;
    static void Reset();

    static inline float _deltaTime = 0.0f;
    static inline float _unscaledDeltaTime = 0.0f;
    static inline float _fixedDeltaTime = 0.02f;
    static inline float _timeScale = 1.0f;
    static inline float _maximumDeltaTime = 1.0f / 3.0f;
    static inline double _time = 0.0;
    static inline double _fixedTime = 0.0;
    static inline double _unscaledTime = 0.0;
    static inline int64_t _frameCount = 0;
    static inline bool _inFixedStep = false;
    static inline int _targetFrameRate = -1;
};

} // namespace Engine

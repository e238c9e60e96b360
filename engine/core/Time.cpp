/*
 * Holds the clock's checked setters, its choice of delta and its reset; a refused value leaves the
 * old one in place.
 */
#include "engine/core/Time.h"

#include <cmath>

#include "engine/core/Log.h"

namespace Engine {

float Time::deltaTime() { return _inFixedStep ? _fixedDeltaTime : _deltaTime; }

void Time::SetFixedDeltaTime(float seconds) {
    // The negated comparison also holds for NaN; isfinite adds infinity.
    if (!(seconds > 0.0f) || !std::isfinite(seconds)) {
        Log::Warning("Ignored a fixed step length that is not a positive number.");
        return;
    }
    _fixedDeltaTime = seconds;
}

void Time::SetTimeScale(float scale) {
    // Zero passes here, unlike for the fixed step, since it stops game time.
    if (!(scale >= 0.0f) || !std::isfinite(scale)) {
        Log::Warning("Ignored a time scale that is negative or not a number.");
        return;
    }
    _timeScale = scale;
}

// These values repeat the initialisers in the header; change both together.
void Time::Reset() {
    _deltaTime = 0.0f;
    _unscaledDeltaTime = 0.0f;
    _fixedDeltaTime = 0.02f;
    _timeScale = 1.0f;
    _maximumDeltaTime = 1.0f / 3.0f;
    _time = 0.0;
    _fixedTime = 0.0;
    _unscaledTime = 0.0;
    _frameCount = 0;
    _inFixedStep = false;
    _targetFrameRate = -1;
}

} // namespace Engine

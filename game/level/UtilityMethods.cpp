/*
 * Holds a colour helper and a countdown that moves only when its owner calls Update.
 */
#include "game/level/UtilityMethods.h"

#include "engine/core/Time.h"

namespace Korvane {

Engine::Color UtilityMethods::SetAlpha(Engine::Color c, float a) {
    c.a = a;
    return c;
}

UtilityMethods::WaitingClass::WaitingClass(float time) : _finishTime(time) {}

UtilityMethods::WaitingClass::WaitingClass(float time, std::function<void()> task)
    : OnFinish(std::move(task)), _finishTime(time) {}

void UtilityMethods::WaitingClass::Update() {
    if (_done) return;
    if (_time >= _finishTime) {
        // Set before the callback, so that a Reset() made inside OnFinish is not undone.
        _done = true;
        if (OnFinish) OnFinish();
    }
    _time += Engine::Time::deltaTime();
}

void UtilityMethods::WaitingClass::Reset() {
    _time = 0.0f;
    _done = false;
}

// Has no effect on a finished countdown until Reset(), which also clears this time.
void UtilityMethods::WaitingClass::FinishNow() { _time = _finishTime; }

} // namespace Korvane

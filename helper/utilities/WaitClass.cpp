/*
 * Counts game time up to a limit and then runs a task once. The component's Update drives the
 * shared `Wait` object until that is done, and Reset arms it again.
 */
#include "helper/utilities/WaitClass.h"

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/TypeRegistry.h"

namespace GameHelper::Utilities {

WaitClass::Waiting::Waiting(float time) : _finishTime(time) {}

WaitClass::Waiting::Waiting(float time, std::function<void()> task) : OnFinish(std::move(task)), _finishTime(time) {}

void WaitClass::Waiting::Update() {
    if (_done) return;
    // With a limit of 1 and frames of 0.5 s, the third Update fires.
    if (_time >= _finishTime) {
        // Set before the callback, so a Reset made inside `OnFinish` is not overwritten.
        _done = true;
        if (OnFinish) OnFinish();
    }
    _time += Engine::Time::deltaTime();
}

void WaitClass::Waiting::Reset() {
    _time = 0.0f;
    _done = false;
}

void WaitClass::Update() {
    if (Wait && !Wait->Done()) Wait->Update();
}

void WaitClass::ResetTime() {
    if (!Wait) {
        Engine::Log::Error("Wait Is Null. Can Not Reset");
        return;
    }
    Wait->Reset();
}

bool WaitClass::Done() const {
    if (!Wait) {
        Engine::Log::Error("Wait Is Null. Returning false");
        return false;
    }
    return Wait->Done();
}

} // namespace GameHelper::Utilities

ENGINE_REGISTER_TYPE(GameHelper::Utilities::WaitClass, "GameHelper::Utilities::WaitClass")

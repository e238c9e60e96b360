/*
 * Polls a condition and runs a task when it first holds. The component's Update asks the shared
 * `WaitWhile` object each frame until it is done; Reset lets it fire again.
 */
#include "helper/utilities/WaitWhileClass.h"

#include "engine/core/Log.h"
#include "engine/core/TypeRegistry.h"

namespace GameHelper::Utilities {

WaitWhileClass::While::While(std::function<bool()> test) : _finishTest(std::move(test)) {}

WaitWhileClass::While::While(std::function<bool()> test, std::function<void()> task)
    : OnFinish(std::move(task)), _finishTest(std::move(test)) {}

void WaitWhileClass::While::Update() {
    // An empty test throws here like any missing callee; the frame loop logs it.
    if (_finishTest()) {
        // Set before the callback, so a Reset made inside `OnFinish` keeps the watch running.
        _done = true;
        if (OnFinish) OnFinish();
    }
}

// The test and `OnFinish` stay, so if the condition still holds, the next Update fires again.
void WaitWhileClass::While::Reset() { _done = false; }

void WaitWhileClass::Update() {
    if (WaitWhile && !WaitWhile->Done()) WaitWhile->Update();
}

void WaitWhileClass::ResetTime() {
    if (!WaitWhile) {
        Engine::Log::Error("Wait Is Null. Can Not Reset");
        return;
    }
    WaitWhile->Reset();
}

bool WaitWhileClass::Done() const {
    if (!WaitWhile) {
        Engine::Log::Error("Wait Is Null. Returning false");
        return false;
    }
    return WaitWhile->Done();
}

} // namespace GameHelper::Utilities

ENGINE_REGISTER_TYPE(GameHelper::Utilities::WaitWhileClass, "GameHelper::Utilities::WaitWhileClass")

/*
 * Answers the game's input questions by looking up the current Runtime's InputSubsystem on each
 * call and reading its InputState. Without a current Runtime or that subsystem, the queries answer
 * false, a zero position or a null source. SetSource makes no such check for a Runtime, so install
 * the source once a Runtime is current.
 */
#include "engine/input/Input.h"

#include "engine/input/InputSubsystem.h"

namespace Engine {

// The pointer is borrowed from the subsystem: use it within the call and don't store it.
const InputState* Input::State() {
    if (!Runtime::HasCurrent()) return nullptr;
    const auto* sub = Runtime::Current().GetSubsystem<InputSubsystem>();
    return sub ? &sub->state() : nullptr;
}

bool Input::GetMouseButtonDown(int button) {
    const auto* s = State();
    return button == 0 && s && s->pointerDown();
}

bool Input::GetMouseButton(int button) {
    const auto* s = State();
    return button == 0 && s && s->pointerHeld();
}

bool Input::GetMouseButtonUp(int button) {
    const auto* s = State();
    return button == 0 && s && s->pointerUp();
}

Vector3 Input::mousePosition() {
    const auto* s = State();
    return s ? ToVector3(s->pointerPosition()) : Vector3{0, 0, 0};
}

bool Input::GetKeyDown(KeyCode key) {
    const auto* s = State();
    return s && s->KeyDown(key);
}

bool Input::GetKey(KeyCode key) {
    const auto* s = State();
    return s && s->KeyHeld(key);
}

bool Input::GetKeyUp(KeyCode key) {
    const auto* s = State();
    return s && s->KeyUp(key);
}

bool Input::anyKeyDown() {
    const auto* s = State();
    return s && s->anyKeyDown();
}

void Input::SetSource(std::shared_ptr<InputSource> source) {
    Runtime& rt = Runtime::Current();
    auto* sub = rt.GetSubsystem<InputSubsystem>();
    // A Runtime that has no input subsystem yet gets one here, so the source is not lost.
    if (!sub) sub = &rt.AddSubsystem(std::make_unique<InputSubsystem>());
    sub->SetSource(std::move(source));
}

std::shared_ptr<InputSource> Input::source() {
    if (!Runtime::HasCurrent()) return nullptr;
    const auto* sub = Runtime::Current().GetSubsystem<InputSubsystem>();
    return sub ? sub->source() : nullptr;
}

} // namespace Engine

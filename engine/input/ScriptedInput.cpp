/*
 * Keeps a queue of frames, each a list of actions on InputState; the public calls append to it
 * through At, and each Poll plays and removes one frame.
 */
#include "engine/input/ScriptedInput.h"

#include "engine/input/InputState.h"

namespace Engine {

// Counts from the next frame to be polled, not from the end of the queue, so two Taps asked for
// without a step between them share the same two frames and report one press.
void ScriptedInput::At(size_t ahead, Action action) {
    while (_frames.size() <= ahead) _frames.emplace_back();
    _frames[ahead].push_back(std::move(action));
}

void ScriptedInput::Press(const Vector2& screen) {
    _position = screen;
    At(0, [screen](InputState& s) { s.PointerPress(screen); });
}

void ScriptedInput::MoveTo(const Vector2& screen) {
    _position = screen;
    At(0, [screen](InputState& s) { s.PointerMove(screen); });
}

void ScriptedInput::Release() {
    const Vector2 at = _position;
    At(0, [at](InputState& s) { s.PointerRelease(at); });
}

void ScriptedInput::Tap(const Vector2& screen) {
    _position = screen;
    At(0, [screen](InputState& s) { s.PointerPress(screen); });
    At(1, [screen](InputState& s) { s.PointerRelease(screen); });
}

void ScriptedInput::Drag(const std::vector<Vector2>& path) {
    if (path.empty()) return;
    // A path of three points takes four frames: press at the first, move to the second, move to
    // the third, release at the third.
    At(0, [p = path.front()](InputState& s) { s.PointerPress(p); });
    for (size_t i = 1; i < path.size(); ++i) At(i, [p = path[i]](InputState& s) { s.PointerMove(p); });
    _position = path.back();
    At(path.size(), [p = path.back()](InputState& s) { s.PointerRelease(p); });
}

void ScriptedInput::PressKey(KeyCode key) {
    At(0, [key](InputState& s) { s.KeyPress(key); });
    At(1, [key](InputState& s) { s.KeyRelease(key); });
}

void ScriptedInput::HoldKey(KeyCode key) {
    At(0, [key](InputState& s) { s.KeyPress(key); });
}

void ScriptedInput::ReleaseKey(KeyCode key) {
    At(0, [key](InputState& s) { s.KeyRelease(key); });
}

// With nothing queued the state is left alone, so a held key or pointer stays held.
void ScriptedInput::Poll(InputState& state) {
    if (_frames.empty()) return;
    const auto actions = std::move(_frames.front());
    _frames.pop_front();
    for (const auto& a : actions) a(state);
}

} // namespace Engine

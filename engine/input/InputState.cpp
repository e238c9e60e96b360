/*
 * Turns reported presses and releases into one-frame edges and lasting held flags. BeginFrame must
 * run before a frame's events are reported, because it clears the edges but keeps what is held.
 */
#include "engine/input/InputState.h"

namespace Engine {

void InputState::BeginFrame() {
    _pointerDown = false;
    _pointerUp = false;
    _keysDown.clear();
    _keysUp.clear();
}

void InputState::PointerPress(const Vector2& position) {
    _pointerPosition = position;
    if (!_pointerHeld) _pointerDown = true;
    _pointerHeld = true;
}

void InputState::PointerMove(const Vector2& position) { _pointerPosition = position; }

void InputState::PointerRelease(const Vector2& position) {
    _pointerPosition = position;
    if (_pointerHeld) _pointerUp = true;
    _pointerHeld = false;
}

void InputState::KeyPress(KeyCode key) {
    if (key == KeyCode::None) return;
    // A repeated press of a held key is no new edge.
    if (!_keysHeld.count(key)) _keysDown.insert(key);
    _keysHeld.insert(key);
}

void InputState::KeyRelease(KeyCode key) {
    if (_keysHeld.erase(key)) _keysUp.insert(key);
}

void InputState::ReleaseAll() {
    if (_pointerHeld) PointerRelease(_pointerPosition);
    // Walks a copy, because KeyRelease erases from _keysHeld.
    for (const KeyCode key : std::set<KeyCode>(_keysHeld)) KeyRelease(key);
}

} // namespace Engine

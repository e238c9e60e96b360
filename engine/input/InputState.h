#pragma once
// What the input looked like in one frame: the primary pointer (the left
// mouse button, or the first finger on a touch screen) and the keys. Sources
// report events into it; "down" and "up" hold for the frame they happened in.

#include <set>

#include "engine/core/Math.h"
#include "engine/input/KeyCode.h"

namespace Engine {

class InputState {
public:
    // Starts a new frame: what went down or up last frame is history.
    void BeginFrame();

    // Screen pixels, origin at the bottom-left corner.
    void PointerPress(const Vector2& position);
    void PointerMove(const Vector2& position);
    void PointerRelease(const Vector2& position);
    void KeyPress(KeyCode key);
    void KeyRelease(KeyCode key);
    // Everything let go at once (the window lost its input).
    void ReleaseAll();

    bool pointerDown() const { return _pointerDown; }
    bool pointerUp() const { return _pointerUp; }
    // Held now, or pressed at some moment of this frame.
    bool pointerHeld() const { return _pointerHeld || _pointerDown; }
    const Vector2& pointerPosition() const { return _pointerPosition; }

    bool KeyDown(KeyCode key) const { return _keysDown.count(key) > 0; }
    bool KeyUp(KeyCode key) const { return _keysUp.count(key) > 0; }
    bool KeyHeld(KeyCode key) const { return _keysHeld.count(key) > 0 || KeyDown(key); }
    bool anyKeyDown() const { return !_keysDown.empty() || _pointerDown; }

private:
    bool _pointerDown = false;
    bool _pointerUp = false;
    bool _pointerHeld = false;
    Vector2 _pointerPosition{0, 0};
    std::set<KeyCode> _keysDown, _keysUp, _keysHeld;
};

} // namespace Engine

#pragma once
// The window's real input, from SDL's event queue, read once a frame: the
// left mouse button and the first finger of a touch screen both drive the
// primary pointer; Escape and the phone's back button are the back key.
//
// It also answers the window's own events: a change of drawing size reaches
// Screen (and so every camera and screen-shape component); minimising the
// window, or it losing the focus, sends OnApplicationPause(true) to every
// behaviour, and restoring it OnApplicationPause(false), once per change, as
// a phone's app going to the background and back would; closing the window
// is leaving the app: OnApplicationPause(true), then the world quits.

#include <cstdint>

#include "engine/input/InputSource.h"
#include "engine/core/Math.h"
#include "engine/input/KeyCode.h"

union SDL_Event;

namespace Engine {

class Window;

class SdlInput : public InputSource {
public:
    explicit SdlInput(Window& window) : _window(window) {}

    void Poll(InputState& state) override;
    // Handles one event (Poll calls it for each queued event).
    void Handle(const SDL_Event& event, InputState& state);

    bool paused() const { return _paused; }

    // A tap at a screen point (pixels from the bottom-left corner of the
    // drawing surface), posted to SDL's own queue as a left-button press
    // now and its release a frame later, so that it takes exactly the path
    // of a mouse click (tools that play in the window, and their tests).
    void QueueTap(const Vector2& screen);
    // No posted tap is still being given.
    bool tapIdle() const { return !_releasePending && !_pressPosted; }
    static KeyCode MapKey(int sdlKeycode, int sdlScancode);

private:
    void SetPaused(bool paused);
    void ToScreen(float windowX, float windowY, float& x, float& y) const;

    Window& _window;
    bool _paused = false;
    bool _minimized = false;
    bool _unfocused = false;
    bool _fingerActive = false;
    int64_t _finger = 0;
    bool _pressPosted = false;
    bool _releasePending = false;
    float _tapX = 0, _tapY = 0;
};

} // namespace Engine

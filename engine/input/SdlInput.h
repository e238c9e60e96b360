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
// asks the world to quit.

#include <cstdint>

#include "engine/input/InputSource.h"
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
};

} // namespace Engine

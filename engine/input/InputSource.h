#pragma once
// Where input comes from: the SDL window's events, or a script (tests and the
// bot). Once a frame, before any behaviour runs, the input subsystem hands
// the source the state to report this frame's events into.

namespace Engine {

class InputState;

class InputSource {
public:
    virtual ~InputSource() = default;
    virtual void Poll(InputState& state) = 0;
};

} // namespace Engine

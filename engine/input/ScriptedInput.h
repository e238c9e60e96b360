#pragma once
// Input from a script, frame by frame, for tests and the bot: what is asked
// for now happens in the next frame the world steps, through the same
// InputState a real mouse or finger fills.
//
//   auto script = std::make_shared<ScriptedInput>();
//   Input::SetSource(script);
//   script->Tap({270, 480});  // down in the next frame, up in the one after
//   rt.Step(1 / 60.f);        // Input::GetMouseButtonDown(0) is true here

#include <deque>
#include <functional>
#include <vector>

#include "engine/core/Math.h"
#include "engine/input/InputSource.h"
#include "engine/input/KeyCode.h"

namespace Engine {

class ScriptedInput : public InputSource {
public:
    // In the next frame: the pointer goes down at / moves to / is let go at
    // a screen position (pixels from the bottom-left corner).
    void Press(const Vector2& screen);
    void MoveTo(const Vector2& screen);
    void Release();
    // Down in the next frame, up in the frame after.
    void Tap(const Vector2& screen);
    // Pressed down in the next frame and held along `path`, one point a
    // frame, then let go in the frame after the last point.
    void Drag(const std::vector<Vector2>& path);

    void PressKey(KeyCode key); // down next frame, up the frame after
    void HoldKey(KeyCode key);
    void ReleaseKey(KeyCode key);

    // Nothing left to play.
    bool idle() const { return _frames.empty(); }

    void Poll(InputState& state) override;

private:
    using Action = std::function<void(InputState&)>;
    // Adds an action to the frame `ahead` frames after the next one.
    void At(size_t ahead, Action action);

    std::deque<std::vector<Action>> _frames;
    Vector2 _position{0, 0};
};

} // namespace Engine

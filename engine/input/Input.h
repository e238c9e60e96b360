#pragma once
// The game's questions about input, answered from what the current world's
// input source reported at the start of this frame. Button 0 is the primary
// pointer: the left mouse button, or the first finger on a touch screen
// (other buttons never report). Positions are screen pixels from the
// bottom-left corner, as Camera::ScreenToWorldPoint expects.
//
// Tests and the bot install a ScriptedInput as the source and get exactly
// the answers a person's real input would give.

#include <memory>

#include "engine/core/Math.h"
#include "engine/input/InputSource.h"
#include "engine/input/KeyCode.h"

namespace Engine {

class InputState;

class Input {
public:
    static bool GetMouseButtonDown(int button);
    static bool GetMouseButton(int button);
    static bool GetMouseButtonUp(int button);
    static Vector3 mousePosition();

    static bool GetKeyDown(KeyCode key);
    static bool GetKey(KeyCode key);
    static bool GetKeyUp(KeyCode key);
    static bool anyKeyDown();

    // The source of the current world (from its next frame on).
    static void SetSource(std::shared_ptr<InputSource> source);
    static std::shared_ptr<InputSource> source();

private:
    static const InputState* State();
};

} // namespace Engine

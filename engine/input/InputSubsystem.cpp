#include "engine/input/InputSubsystem.h"

#include "engine/ui/EventSystem.h"

namespace Engine {

void InputSubsystem::BeginFrame() {
    _state.BeginFrame();
    if (_source) _source->Poll(_state);
    // The interface hears the pointer first, so the game's own tap code can
    // ask in its Update whether a press landed on a button or a page.
    EventSystem::Process(_state.pointerDown(), _state.pointerHeld(), _state.pointerUp(), _state.pointerPosition());
}

} // namespace Engine

ENGINE_DEFAULT_SUBSYSTEM([](Engine::Runtime& rt) { rt.AddSubsystem(std::make_unique<Engine::InputSubsystem>()); })

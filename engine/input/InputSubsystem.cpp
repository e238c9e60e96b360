#include "engine/input/InputSubsystem.h"

namespace Engine {

void InputSubsystem::BeginFrame() {
    _state.BeginFrame();
    if (_source) _source->Poll(_state);
}

} // namespace Engine

ENGINE_DEFAULT_SUBSYSTEM([](Engine::Runtime& rt) { rt.AddSubsystem(std::make_unique<Engine::InputSubsystem>()); })

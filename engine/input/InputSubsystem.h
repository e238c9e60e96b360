#pragma once
// Polls the installed input source at the start of every frame and keeps
// what it reported for the Input facade. Every Runtime has one; without a
// source nothing is ever pressed.

#include <memory>

#include "engine/core/Runtime.h"
#include "engine/input/InputSource.h"
#include "engine/input/InputState.h"

namespace Engine {

class InputSubsystem : public Subsystem {
public:
    void BeginFrame() override;

    void SetSource(std::shared_ptr<InputSource> source) { _source = std::move(source); }
    const std::shared_ptr<InputSource>& source() const { return _source; }
    const InputState& state() const { return _state; }

private:
    std::shared_ptr<InputSource> _source;
    InputState _state;
};

} // namespace Engine

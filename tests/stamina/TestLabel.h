#pragma once
// A stand-in text widget: any component with a "text" field serves as a
// label.

#include <string>

#include "engine/core/Component.h"
#include "engine/serialize/Reflector.h"

namespace StaminaTests {

struct TestLabel : Engine::Behaviour {
    std::string text;
    void Reflect(Engine::Reflector& r) override { r.Field("text", text); }
};

} // namespace StaminaTests

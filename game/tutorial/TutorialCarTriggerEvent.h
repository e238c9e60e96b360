#pragma once
// A trigger zone that raises a scene-wired event when a car (an object
// tagged "Vehicle") drives into it. The tutorial's exit zone wires it to
// TutorialEventGenerator.CarFinishedEvent.

#include "engine/core/Component.h"
#include "engine/serialize/Reflector.h"
#include "engine/ui/UIEvent.h"

namespace Korvane::Tutorial {

class TutorialCarTriggerEvent : public Engine::Behaviour {
public:
    Engine::UIEvent call;

    void OnTriggerEnter2D(Engine::Collider2D& other) override;
    void Reflect(Engine::Reflector& r) override;
};

} // namespace Korvane::Tutorial

#pragma once
// A zone that switches a car's habit of stopping behind held-up cars on or
// off as the car drives in. Leaving changes nothing: the car keeps the value
// until it meets another such zone.

#include "engine/core/Component.h"

namespace Korvane::VehicleUtilites {

class ChangeStopForCar : public Engine::Behaviour {
public:
    // The value each entering car's StopForOtherCars takes.
    bool ToggleValue = false;

    void OnTriggerEnter2D(Engine::Collider2D& other) override;
    void Reflect(Engine::Reflector& r) override;
};

} // namespace Korvane::VehicleUtilites

#pragma once
// Sits beside the level manager and decides whether a freshly made car on a
// counting lane is promoted to the VIP. From level index First_VIP_Level on
// (or in the chaos variant), a car that may be a VIP becomes one with a
// chance of about VIPSpawnChance percent, and the first counting car of
// level First_VIP_Level always does.
//
// A car may be a VIP when its template says so ("CanBeVIP" on the car
// prefab): that designer choice survives the car's creation, while the
// per-run flag is cleared by the manager before the test.

#include "engine/core/Component.h"

namespace Korvane {

class Cars;

class RandomiseCarType : public Engine::Behaviour {
public:
    static constexpr int First_VIP_Level = 20;
    static constexpr int VIPSpawnChance = 10;

    // Whether this car may become the VIP now.
    bool CanSpawnVIP(const Cars* car) const;
    // Called for every car made on a counting lane outside the chaos variant.
    void TestCar(Cars* car);
    bool FirstVIPPending() const { return _firstVIP; }

    void Start() override;

private:
    bool _firstVIP = false;
};

} // namespace Korvane

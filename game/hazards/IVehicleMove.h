#pragma once
// The drive interface of a hazard vehicle: what a ControlExtraVehicleSpawn
// needs to run a vehicle on the spawner's timetable instead of its own.

namespace Engine {
class GameObject;
}

namespace Korvane {

class IVehicleMove {
public:
    virtual ~IVehicleMove() = default;

    // Whether a spawner owns this vehicle's timetable. A controlled vehicle
    // never schedules a run by itself.
    virtual bool IsControlled() const = 0;
    virtual void SetIsControlled(bool value) = 0;
    // Begins one run after `delay` seconds of game time. Starting a vehicle
    // that is still busy gives it a fresh start (each kind says how).
    virtual void StartMoving(float delay) = 0;
    // The scene object that carries the vehicle component.
    virtual Engine::GameObject* GetVehicleObject() = 0;
    // A run is scheduled or under way.
    virtual bool Busy() const = 0;
};

} // namespace Korvane

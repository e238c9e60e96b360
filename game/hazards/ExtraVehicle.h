#pragma once
// Base of every hazard vehicle (trains, trams, vehicles that cross the map in
// a straight line). Cars that touch one crash; the car then calls GotHit() on
// the ExtraVehicle found on the collider's object or its nearest ancestor
// that has one, so each kind can answer with its own sound or event. The
// vehicle itself is never slowed, stopped or removed by a hit.
//
// Each kind keeps its own delay range setting (RandomTime, TramSpawnDelay,
// TimeDelayRange) and answers with it as its SpawnDelay.
//
// Deliberately in the global namespace, as the rest of the game names it.

#include "engine/core/Component.h"
#include "helper/Helper.h"

class ExtraVehicle : public Engine::Behaviour {
public:
    using Range = GameHelper::Helper::Range;

    // The pause range of the vehicle's own timetable, seconds.
    virtual Range SpawnDelay() const { return _spawnDelay; }
    virtual void SetSpawnDelay(const Range& value) { _spawnDelay = value; }
    // A car has crashed into this vehicle.
    virtual void GotHit() {}

private:
    Range _spawnDelay;
};

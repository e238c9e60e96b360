#pragma once
// Runs the hazard vehicles below it on one shared timetable: every cycle it
// starts one vehicle (strictly in turn, or the first idle one) and schedules
// the next cycle after a pause drawn from TimeDelayRange, measured from one
// cycle's start to the next whatever the length of the runs. The vehicles
// are flagged as controlled when the spawner wakes, so they never schedule
// runs of their own.

#include <cstdint>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "game/hazards/IVehicleMove.h"
#include "helper/Helper.h"

namespace Korvane {

class ControlExtraVehicleSpawn : public Engine::Behaviour {
public:
    using Range = GameHelper::Helper::Range;

    // Pause between two spawn cycles, drawn anew each cycle, seconds.
    Range TimeDelayRange;
    // true: start the vehicles strictly in turn; false: the first idle one.
    bool SpawnAlternate = false;
    // Make `copiesCount` extra copies of the first vehicle when waking.
    bool CreateCopy = false;
    int32_t copiesCount = 1;

    // The vehicles this spawner drives, in hierarchy order, copies last.
    const std::vector<Engine::Ref<IVehicleMove>>& ToControl() const { return _toControl; }
    // The next vehicle to start in alternate mode.
    int32_t NextSpawnIndex() const { return _nextSpawnIndex; }

    void Awake() override;
    void Start() override;
    void Reflect(Engine::Reflector& r) override;

private:
    // One cycle: start a vehicle, then schedule the next cycle.
    void SpawnCycle();

    std::vector<Engine::Ref<IVehicleMove>> _toControl;
    int32_t _nextSpawnIndex = 0;
};

} // namespace Korvane

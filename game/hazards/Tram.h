#pragma once
// A tram of several parts that follows a curved track (a spline). Each part
// is a direct child of the tram object and travels the whole track by
// itself; the parts set off one after another, DistanceBetweenTramParts /
// speed seconds apart, so the chain bends along the curve. Parts move in
// fixed physics steps and are never hidden: between runs they rest at the
// end of the track, and each jumps back to the start when its next run
// begins.

#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "engine/motion/Spline.h"
#include "game/hazards/ExtraVehicle.h"
#include "game/hazards/IVehicleMove.h"

namespace Engine {
class Transform;
}

namespace Korvane {

class Tram : public ExtraVehicle, public IVehicleMove {
public:
    // Step, in percent of the track, by which a part's target point advances.
    static constexpr float SplinePrecision = 1.0f;
    // Distance at which a part counts as having reached its target point.
    static constexpr float WaypointPrecision = 0.3f;
    // Rate of the turn towards the direction of travel, per second.
    static constexpr float TurnDamp = 20.0f;

    // The track.
    Engine::Ref<Engine::Spline> path;
    // Pause before each self-scheduled run, seconds.
    Range TramSpawnDelay;
    // Travel speed of every part, world units per second.
    float speed = 3.0f;
    // Spacing of the parts along the track, world units.
    float DistanceBetweenTramParts = 1.75f;

    // ExtraVehicle
    Range SpawnDelay() const override { return TramSpawnDelay; }
    void SetSpawnDelay(const Range& value) override { TramSpawnDelay = value; }
    void GotHit() override;

    // IVehicleMove
    bool IsControlled() const override { return _isControlled; }
    void SetIsControlled(bool value) override { _isControlled = value; }
    void StartMoving(float delay) override;
    Engine::GameObject* GetVehicleObject() override { return &gameObject(); }
    bool Busy() const override { return _isBusy; }

    // A uniform pick from TramSpawnDelay.
    float RandomTime() const;

    void Start() override;
    void Reflect(Engine::Reflector& r) override;

private:
    static Engine::Routine SpawnRoutine(Engine::Ref<Tram> tram);
    static Engine::Routine PartRoutine(Engine::Ref<Tram> tram, Engine::Ref<Engine::Transform> part, bool isLast);
    void BeginRun();
    void PartFinished(bool isLast);

    bool _isControlled = false;
    bool _isBusy = false;
};

} // namespace Korvane

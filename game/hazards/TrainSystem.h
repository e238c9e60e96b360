#pragma once
// A level crossing: a train runs in a straight line from StartPoint to
// EndPoint at a fixed speed, with two warning lights that switch on when it
// sets off and off once its tail has passed the second light. Between runs
// the train is hidden. It stops for nothing; a car on the track crashes.
//
// Movement works on the local positions of Train, StartPoint and EndPoint,
// so the three share one parent. Game time drives every step: a paused game
// freezes the train, its schedule and its light timer.

#include "engine/anim/Animator.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"
#include "engine/core/Math.h"
#include "game/hazards/ExtraVehicle.h"
#include "game/hazards/IVehicleMove.h"

namespace Korvane {

class TrainSystem : public ExtraVehicle, public IVehicleMove {
public:
    // Travel speed of every train, world units per second.
    static constexpr float Speed = 15.0f;

    // The moving train; its box collider's width is the train's length.
    Engine::Ref<Engine::Transform> Train;
    Engine::Ref<Engine::Transform> StartPoint;
    Engine::Ref<Engine::Transform> EndPoint;
    // The warning lights; Light2's distance to the tail times them.
    Engine::Ref<Engine::Animator> Light1;
    Engine::Ref<Engine::Animator> Light2;
    // Pause before each self-scheduled run, seconds.
    Range RandomTime;
    // A run is under way.
    bool trainMoving = false;

    // ExtraVehicle
    Range SpawnDelay() const override { return RandomTime; }
    void SetSpawnDelay(const Range& value) override { RandomTime = value; }
    void GotHit() override;

    // IVehicleMove
    bool IsControlled() const override { return _isControlled; }
    void SetIsControlled(bool value) override { _isControlled = value; }
    void StartMoving(float delay) override;
    Engine::GameObject* GetVehicleObject() override { return &gameObject(); }
    bool Busy() const override { return _isBusy; }

    // The train's length, read from its collider when the crossing starts.
    float TrainSize() const { return _trainSize; }
    // World position of the train's tail.
    Engine::Vector3 TrainEnd() const;

    void Start() override;
    void Update() override;
    void Reflect(Engine::Reflector& r) override;

private:
    void StartMovingTrain();
    void ToggleTrain(bool val);
    void ToggleLights();
    float GetRandomTime() const;

    float _trainSize = 0.0f;
    bool _isControlled = false;
    bool _isBusy = false;
};

} // namespace Korvane

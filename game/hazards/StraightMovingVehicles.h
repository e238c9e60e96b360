#pragma once
// Moves one vehicle object in a straight line from StartPos to EndPos in
// CompleteInSeconds; on its own timetable it repeats this after a random
// delay each time. Its start and its hits are announced through two events
// that each scene sets up with its own calls (the aeroplane's sounds, say),
// and that code may subscribe to as well.
//
// Scene data for an event: a list of calls, each naming what to call and,
// where the call needs them, a target object and an argument:
//   "OnStartMoving": [ {"Method": "SoundManager.OnPlaneMove"},
//                      {"Method": "GameObject.SetActive", "Target": "Map/Plane/Shadow", "Argument": "true"},
//                      {"Method": "Animator.SetTrigger", "Target": "Map/Plane", "Argument": "Fly"} ]

#include <string>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/motion/Tween.h"
#include "engine/serialize/Reflector.h"
#include "game/hazards/ExtraVehicle.h"
#include "game/hazards/IVehicleMove.h"

namespace Engine {
class Transform;
}

namespace Korvane {

class StraightMovingVehicles : public ExtraVehicle, public IVehicleMove {
public:
    // One call of a scene event.
    struct SceneCall {
        std::string Method;
        Engine::Ref<Engine::GameObject> Target;
        std::string Argument;
        void Reflect(Engine::Reflector& r);
        void Invoke() const;
        // The methods a scene may name, for messages.
        static std::vector<std::string> KnownMethods();
    };
    // A list of calls without arguments set up in the scene, plus listeners
    // added by code.
    struct SceneEvent {
        std::vector<SceneCall> Calls;
        Engine::Event<> Listeners;
        // Anything to raise.
        bool Exists() const { return !Calls.empty() || Listeners.HasSubscribers(); }
        void Invoke() const;
    };

    // The moving object, moved in its parent's local coordinates.
    Engine::Ref<Engine::Transform> Vehicle;
    // Local start and end positions; depth is always 0.
    Engine::Vector2 StartPos{0, 0};
    Engine::Vector2 EndPos{0, 0};
    // Duration of one crossing, seconds.
    float CompleteInSeconds = 5.0f;
    // Pause before each self-scheduled crossing, seconds.
    Range TimeDelayRange;
    // Raised when a crossing is set up (before its delay has passed).
    SceneEvent OnStartMoving;
    // Raised when a car crashes into the vehicle.
    SceneEvent OnHit;

    // ExtraVehicle
    Range SpawnDelay() const override { return TimeDelayRange; }
    void SetSpawnDelay(const Range& value) override { TimeDelayRange = value; }
    void GotHit() override;

    // IVehicleMove
    bool IsControlled() const override { return _isControlled; }
    void SetIsControlled(bool value) override { _isControlled = value; }
    void StartMoving(float delay) override;
    Engine::GameObject* GetVehicleObject() override { return &gameObject(); }
    bool Busy() const override { return _isBusy; }

    float GetTimeTakenToComplete() const { return CompleteInSeconds; }

    void Start() override;
    void Reflect(Engine::Reflector& r) override;

private:
    // One self-scheduled crossing, then the next one just after it ends.
    void StartCycle();

    bool _isControlled = false;
    bool _isBusy = false;
    // The crossing under way (or waiting out its delay).
    Engine::Tween _crossing;
};

} // namespace Korvane

// Events are written in files as the bare list of their calls.
template <>
struct Engine::Serializer<Korvane::StraightMovingVehicles::SceneEvent> {
    static void Read(const Json& j, Korvane::StraightMovingVehicles::SceneEvent& v, Reflector& r) {
        Serializer<std::vector<Korvane::StraightMovingVehicles::SceneCall>>::Read(j, v.Calls, r);
    }
    static Json Write(const Korvane::StraightMovingVehicles::SceneEvent& v, Reflector& r) {
        return Serializer<std::vector<Korvane::StraightMovingVehicles::SceneCall>>::Write(v.Calls, r);
    }
};

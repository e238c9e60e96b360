#pragma once
// Turns changes of the game's state into calls on the tutorial's current
// step. Every frame it watches four conditions and raises an event whenever
// one changes value, in either direction:
//
//   the light's go flag (isGreen)        -> OnTrafficLightTap()       "Generated TL Event."
//   the light's lamp showing green       -> OnTrafficLightDoubleTap() "Generated TLH Event."
//   no accident counted yet              -> OnAccident()              "Generated ACCDNT Event."
//   the manager's CarSpawned being angry -> OnCarAngry()              "Generated ANGRY Event."
//
// (in that order within a frame; the anger watcher only while the manager
// has a car). The exit zone's TutorialCarTriggerEvent calls
// CarFinishedEvent(). Disabled, it raises nothing.

#include <functional>
#include <memory>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/serialize/Reflector.h"

namespace Korvane::Tutorial {

class ITutorialState;
class TutorialManager;

class TutorialEventGenerator : public Engine::Behaviour {
public:
    // One watched condition.
    struct EventHelper {
        using Test = std::function<bool(bool&, bool)>;
        using Act = std::function<void()>;

        Test t;
        Act a;
        bool _prev = false;

        // Runs `a` when `t` says the value changed.
        void Update(bool b) {
            if (t && t(_prev, b) && a) a();
        }
    };

    Engine::Ref<TutorialManager> Manager;

    // Stores `b` in `a`; true when that changed `a`.
    static bool TestAndChange(bool& a, bool b);

    // A car reached the exit: the current step's OnCarFinish().
    void CarFinishedEvent();
    ITutorialState* CurrentState() const;

    void Start() override;
    void Update() override;
    void Reflect(Engine::Reflector& r) override;

private:
    EventHelper MakeHelper(bool start, std::function<void(ITutorialState&)> call, const char* logLine);

    EventHelper _helpTL;
    EventHelper _helpTLH;
    EventHelper _carAngry;
    EventHelper _accidentEvent;
    bool _built = false;
};

} // namespace Korvane::Tutorial

/*
 * Sends a vehicle in a straight line from StartPos to EndPos and fires the calls a scene has set
 * up for a start and for a hit. Left to itself, it runs from Start into StartCycle, which draws a
 * pause, hands it to StartMoving and books the next cycle. A controlled vehicle skips that loop
 * and moves when its spawner calls StartMoving. The scene's calls are text: SceneCall::Reflect
 * checks them on loading, and Invoke looks them up again when the event fires.
 */
#include "game/hazards/StraightMovingVehicles.h"

#include <map>

#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeRegistry.h"
#include "engine/motion/Tween.h"
#include "engine/serialize/Reflector.h"
#include "game/sound/SoundManager.h"
#include "helper/Helper.h"

ENGINE_REGISTER_TYPE(Korvane::StraightMovingVehicles, "Korvane::StraightMovingVehicles")

namespace Korvane {
namespace {

// The next crossing is set up this long after the previous one has ended.
constexpr float CycleMargin = 0.01f;

constexpr std::string_view SoundPrefix = "SoundManager.";
constexpr std::string_view SetActiveMethod = "GameObject.SetActive";
constexpr std::string_view SetTriggerMethod = "Animator.SetTrigger";

using SoundEvent = void (SoundManager::*)();

// The scene's sound events that take no argument, as scenes name them.
const std::map<std::string, SoundEvent, std::less<>>& SoundEvents() {
    // The std::less<> comparator lets find and count take a string_view without building a string.
    // A sound event missing from this table is refused when a scene is loaded.
    static const std::map<std::string, SoundEvent, std::less<>> events = {
        {"OnPlaneMove", &SoundManager::OnPlaneMove},
        {"OnPlaneHit", &SoundManager::OnPlaneHit},
        {"OnLongTrainMove", &SoundManager::OnLongTrainMove},
        {"OnTrainMove", &SoundManager::OnTrainMove},
        {"OnTrainHit", &SoundManager::OnTrainHit},
        {"OnTramMove", &SoundManager::OnTramMove},
        {"OnTramHit", &SoundManager::OnTramHit},
        {"OnCarCrash", &SoundManager::OnCarCrash},
    };
    return events;
}

bool IsKnownMethod(std::string_view method) {
    if (method == SetActiveMethod || method == SetTriggerMethod) return true;
    // substr cuts at the end of a shorter text, so a method shorter than the prefix just compares
    // unequal.
    if (method.substr(0, SoundPrefix.size()) != SoundPrefix) return false;
    return SoundEvents().count(method.substr(SoundPrefix.size())) > 0;
}

} // namespace

// ---- Scene events ---------------------------------------------------------

std::vector<std::string> StraightMovingVehicles::SceneCall::KnownMethods() {
    std::vector<std::string> methods;
    for (const auto& [name, fn] : SoundEvents()) methods.push_back(std::string(SoundPrefix) + name);
    methods.emplace_back(SetActiveMethod);
    methods.emplace_back(SetTriggerMethod);
    return methods;
}

void StraightMovingVehicles::SceneCall::Reflect(Engine::Reflector& r) {
    r.Field("Method", Method);
    r.Field("Target", Target);
    r.Field("Argument", Argument);
    // The checks below apply to loading only; in other passes the fields go through as they are.
    if (!r.loading()) return;
    if (!IsKnownMethod(Method)) {
        std::string allowed;
        for (const auto& m : KnownMethods()) allowed += (allowed.empty() ? "" : ", ") + m;
        r.Fail("unknown call '" + Method + "' (one of: " + allowed + ")");
    } else if (Method == SetActiveMethod && Argument != "true" && Argument != "false") {
        // The comparison is exact, so "True" or an empty Argument is refused too.
        r.Fail("'" + Method + "' needs the Argument \"true\" or \"false\", got '" + Argument + "'");
    } else if (Method == SetTriggerMethod && Argument.empty()) {
        r.Fail("'" + Method + "' needs the trigger name as its Argument");
    }
}

void StraightMovingVehicles::SceneCall::Invoke() const {
    const std::string_view method = Method;
    if (method.substr(0, SoundPrefix.size()) == SoundPrefix) {
        const auto it = SoundEvents().find(method.substr(SoundPrefix.size()));
        if (it == SoundEvents().end()) return; // reported when the scene was read
        // A scene without a sound manager stays silent.
        if (SoundManager* sound = SoundManager::Instance.Get()) (sound->*(it->second))();
        return;
    }
    // Sound calls have returned by now. Only the two methods left need a Target, so an unknown one
    // leaves before the target is asked for.
    if (method != SetActiveMethod && method != SetTriggerMethod) return;
    Engine::GameObject* target = Target.Get();
    if (!target) {
        Engine::Log::Error("Scene call '" + Method + "' has no target object.");
        return;
    }
    if (method == SetActiveMethod) {
        target->SetActive(Argument == "true");
    } else if (auto* animator = target->GetComponent<Engine::Animator>()) {
        animator->SetTrigger(Argument);
    } else {
        Engine::Log::Error("Scene call '" + Method + "': '" + target->Path() + "' has no Animator.");
    }
}

void StraightMovingVehicles::SceneEvent::Invoke() const {
    // The scene's calls run first, in their listed order, and the listeners added to the event
    // follow.
    for (const auto& call : Calls) call.Invoke();
    Listeners.Invoke();
}

// ---- The vehicle ------------------------------------------------------------

void StraightMovingVehicles::Start() { StartCycle(); }

void StraightMovingVehicles::StartCycle() {
    // A spawner sets the flag in its Awake, ahead of this vehicle's Start, so the loop never
    // begins. The test is repeated each cycle, so a vehicle taken over later stops its own
    // timetable at the next one.
    if (_isControlled) return;
    const float delay = Engine::Random::Range(TimeDelayRange.Minimum, TimeDelayRange.Maximum);
    StartMoving(delay);
    Engine::Ref<StraightMovingVehicles> self(this);
    // With a delay of 3 s and a crossing of 5 s, the next cycle comes after 8.01 s. The margin
    // lets the crossing complete first; a cycle that came sooner would have StartMoving kill it
    // before its completion clears _isBusy. The Ref covers a vehicle that is gone when the wait
    // ends.
    GameHelper::Helper::Instance()->WaitAndDo(delay + CompleteInSeconds + CycleMargin, [self] {
        if (StraightMovingVehicles* vehicle = self.Get()) vehicle->StartCycle();
    });
}

void StraightMovingVehicles::StartMoving(float delay) {
    // Busy from the call on, not from the first movement, so a spawner looking for an idle vehicle
    // passes over one that is still in its delay.
    _isBusy = true;
    if (Engine::Transform* vehicle = Vehicle.Get()) {
        // Started again mid-crossing: the old crossing ends here, quietly,
        // so it can neither pull the vehicle nor end the new one.
        _crossing.Kill(false);
        // Placed before the delay runs, so the vehicle waits at StartPos and not where its last
        // crossing left it.
        vehicle->SetLocalPosition({StartPos.x, StartPos.y, 0.0f});
        Engine::Ref<StraightMovingVehicles> self(this);
        _crossing = Engine::Tween::LocalMove(vehicle, {EndPos.x, EndPos.y, 0.0f}, CompleteInSeconds)
                        .SetDelay(delay)
                        .OnComplete([self] {
                            if (StraightMovingVehicles* v = self.Get()) v->_isBusy = false;
                        });
    } else {
        Engine::Log::Error("StraightMovingVehicles '" + gameObject().Path() + "' has no Vehicle to move.");
        // With no crossing there is no completion to clear the flag, and the vehicle would count
        // as busy for good.
        _isBusy = false;
    }
    // Fires at the call and not when the delay is over: with a delay of 3 s the event comes 3 s
    // ahead of the movement.
    if (OnStartMoving.Exists()) OnStartMoving.Invoke();
}

void StraightMovingVehicles::GotHit() {
    if (OnHit.Exists()) OnHit.Invoke();
}

// The controlled and busy flags are left out because they are state of the running game, set by
// the spawner and by StartMoving.
void StraightMovingVehicles::Reflect(Engine::Reflector& r) {
    r.Field("Vehicle", Vehicle);
    r.Field("StartPos", StartPos);
    r.Field("EndPos", EndPos);
    r.Field("CompleteInSeconds", CompleteInSeconds);
    r.Field("TimeDelayRange", TimeDelayRange);
    r.Field("OnStartMoving", OnStartMoving);
    r.Field("OnHit", OnHit);
}

} // namespace Korvane

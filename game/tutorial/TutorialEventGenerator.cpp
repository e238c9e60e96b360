/*
 * Polls the light, the accident count and the spawned car, and calls the tutorial's current step
 * when a value differs from the one remembered. Start gives the watchers their opening values, and
 * Update does nothing until it has run. Each call looks up the manager's current step as it fires,
 * so steps can change without rebuilding the watchers.
 */
#include "game/tutorial/TutorialEventGenerator.h"

#include <utility>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/TypeRegistry.h"
#include "engine/ui/UIActions.h"
#include "game/level/GameManager.h"
#include "game/traffic/Cars.h"
#include "game/traffic/CarStatus.h"
#include "game/traffic/TrafficLight.h"
#include "game/tutorial/ITutorialState.h"
#include "game/tutorial/TutorialManager.h"

ENGINE_REGISTER_TYPE(Korvane::Tutorial::TutorialEventGenerator, "Korvane::Tutorial::TutorialEventGenerator")
ENGINE_UI_ACTION(Korvane::Tutorial::TutorialEventGenerator, "CarFinishedEvent",
                 &Korvane::Tutorial::TutorialEventGenerator::CarFinishedEvent)

namespace Korvane::Tutorial {
namespace {

// Without a GameManager the answer stays true, the accident watcher's opening value, so nothing is
// raised. A count going from 0 to 1 flips the answer; going from 1 to 2 does not.
bool NoAccidentYet() {
    const GameManager* game = GameManager::Instance.Get();
    return !game || game->GetAccidentCount() == 0;
}

} // namespace

void TutorialEventGenerator::Reflect(Engine::Reflector& r) { r.Field("Manager", Manager); }

bool TutorialEventGenerator::TestAndChange(bool& a, bool b) {
    const bool changed = a != b;
    a = b;
    return changed;
}

ITutorialState* TutorialEventGenerator::CurrentState() const {
    const TutorialManager* manager = Manager.Get();
    return manager ? manager->CurrentState.get() : nullptr;
}

void TutorialEventGenerator::CarFinishedEvent() {
    if (ITutorialState* state = CurrentState()) state->OnCarFinish();
}

// The watcher keeps the bare logLine pointer, so the text must outlive it, as string literals do.
TutorialEventGenerator::EventHelper TutorialEventGenerator::MakeHelper(bool start,
                                                                       std::function<void(ITutorialState&)> call,
                                                                       const char* logLine) {
    EventHelper helper;
    helper._prev = start;
    helper.t = &TestAndChange;
    helper.a = [this, call = std::move(call), logLine] {
        // The step may be replaced by the call; the line is written either way.
        if (ITutorialState* state = CurrentState()) call(*state);
        Engine::Log::Info(logLine);
    };
    return helper;
}

void TutorialEventGenerator::Start() {
    const TrafficLight* light = Manager ? Manager->Light.Get() : nullptr;
    if (!light) Engine::Log::Error("TutorialEventGenerator: the tutorial has no light to watch");
    // isGreen() and IsGreen() are two different calls. Opening with their present values keeps a
    // light that is already green from counting as a change.
    _helpTL = MakeHelper(light && light->isGreen(), [](ITutorialState& s) { s.OnTrafficLightTap(); },
                         "Generated TL Event.");
    _helpTLH = MakeHelper(light && light->IsGreen(), [](ITutorialState& s) { s.OnTrafficLightDoubleTap(); },
                          "Generated TLH Event.");
    _carAngry = MakeHelper(false, [](ITutorialState& s) { s.OnCarAngry(); }, "Generated ANGRY Event.");
    _accidentEvent = MakeHelper(true, [](ITutorialState& s) { s.OnAccident(); }, "Generated ACCDNT Event.");
    _built = true;
}

void TutorialEventGenerator::Update() {
    TutorialManager* manager = Manager.Get();
    if (!_built || !manager) return;
    if (const TrafficLight* light = manager->Light.Get()) {
        _helpTL.Update(light->isGreen());
        _helpTLH.Update(light->IsGreen());
    }
    _accidentEvent.Update(NoAccidentYet());
    // The remembered anger carries over between cars: when a calm car replaces an angry one, that
    // too is a change and raises the event.
    if (const Cars* car = manager->CarSpawned.Get()) _carAngry.Update(car->CurrentCarStatus() == CarStatus::Angry);
}

} // namespace Korvane::Tutorial

/*
 * Stages a collision by timing and then watches for its results. Init schedules the crossing car
 * and the light's own tap, and starts two waits: one reports the damaged car through OnAccident,
 * the other calls OnFinish, which moves on to State5, when the listed cars are gone.
 */
#include "game/tutorial/State4.h"

#include <memory>

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "game/traffic/Cars.h"
#include "game/traffic/CarStatus.h"
#include "game/traffic/Path.h"
#include "game/traffic/TrafficLight.h"
#include "game/tutorial/State5.h"
#include "game/tutorial/TutorialManager.h"

namespace Korvane::Tutorial {

void State4::Init() {
    TutorialManager& m = *Manager;
    if (TrafficLight* light = m.Light.Get()) light->Deactivate();
    After(ReleaseTime, [](TutorialManager& m) {
        // The tutorial taps the light itself: it turns yellow and the
        // waiting lane A car moves on.
        if (TrafficLight* light = m.Light.Get()) {
            // OnTapDown ignores taps while input is off, so input is opened just for this call and
            // the player cannot add a second tap.
            light->SetProcessInput(true);
            light->OnTapDown();
            light->SetProcessInput(false);
        }
        m.FadeOutText();
    });
    m.CreateAndStoreCar();
    // The crossing car is requested at 2.25 seconds, 1.55 before the light opens at 3.8; changing
    // either delay shifts where the two cars meet.
    After(CrossingCarTime, [](TutorialManager& m) {
        if (Path* b = m.PathB.Get()) b->CreateCar();
    });
    // The waits hold this shared pointer, which keeps the step and its listCars alive while they
    // run.
    const auto self = std::static_pointer_cast<State4>(shared_from_this());
    WaitWhile(
        [](TutorialManager& m) {
            const Cars* car = m.CarSpawned.Get();
            return !car || car->CurrentCarStatus() != CarStatus::Damaged;
        },
        [self](TutorialManager&) { self->OnAccident(); });

    // Filled after the lane A car is requested but before the crossing car exists, so the latter
    // is not waited for. An empty list would end the step at once.
    listCars.clear();
    for (Engine::GameObject* object : m.gameObject().scene().AllObjects())
        if (object->activeInHierarchy() && !object->IsDestroyPending())
            for (Cars* car : object->GetComponents<Cars>()) listCars.emplace_back(car);
    WaitWhile(
        [self](TutorialManager&) {
            for (const auto& car : self->listCars)
                if (car && car->gameObject().activeInHierarchy()) return true;
            return false;
        },
        [self](TutorialManager&) { self->OnFinish(); });
}

void State4::OnAccident() {
    TutorialManager& m = *Manager;
    m.ShowTip(6);
    m.FadeInText();
    m.SetDiamondCross(1);
}

void State4::OnFinish() {
    TutorialManager& m = *Manager;
    m.FadeOutDiamonds();
    m.FadeOutText();
    m.SetState(std::make_shared<State5>(&m));
}

} // namespace Korvane::Tutorial

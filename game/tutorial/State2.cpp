/*
 * Queues three cars at a closed light that accepts only double taps, then counts them out before
 * moving to State3. Init schedules the cars and the prompt by delay from the step's start; the
 * double tap removes the prompt and freezes the light on green.
 */
#include "game/tutorial/State2.h"

#include <memory>

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "game/traffic/Cars.h"
#include "game/traffic/Path.h"
#include "game/traffic/TrafficLight.h"
#include "game/tutorial/State3.h"
#include "game/tutorial/TutorialManager.h"

namespace Korvane::Tutorial {

void State2::Init() {
    TutorialManager& m = *Manager;
    m.ShowTip(2);
    if (TrafficLight* light = m.Light.Get()) {
        light->Deactivate();
        light->OnlyDoubleTapMode = true;
    }
    m.CreateAndStoreCar();
    const auto oneMoreCar = [](TutorialManager& m) {
        if (Path* a = m.PathA.Get()) a->CreateCar();
    };
    After(1.0f, oneMoreCar);
    After(2.0f, oneMoreCar);
    // Runs 0.1 seconds after the last car is requested, so one sweep reaches all three cars.
    After(2.1f, [](TutorialManager& m) {
        for (Engine::GameObject* object : m.gameObject().scene().AllObjects())
            if (object->activeInHierarchy() && !object->IsDestroyPending())
                for (Cars* car : object->GetComponents<Cars>()) car->ToggleNoAngry(true);
    });
    After(5.0f, [](TutorialManager& m) {
        m.FadeInText();
        m.FadeInCircle();
        if (TrafficLight* light = m.Light.Get()) light->SetProcessInput(true);
    });
}

void State2::OnTrafficLightDoubleTap() {
    TutorialManager& m = *Manager;
    m.FadeOutCircle();
    m.FadeOutText();
    if (TrafficLight* light = m.Light.Get()) {
        // With input off the light stays green for all three cars, and State3 starts from that
        // green light.
        light->SetProcessInput(false);
        light->OnlyDoubleTapMode = false;
    }
}

void State2::OnCarFinish() {
    // The old count is tested, so finishes see 0, 1 and 2, and the third one changes the step.
    const int32_t before = carPassed++;
    if (before == 2) {
        TutorialManager& m = *Manager;
        m.SetState(std::make_shared<State3>(&m));
    }
}

} // namespace Korvane::Tutorial

/*
 * Holds one car at a closed light, opens the light to taps after five seconds, and moves on to
 * State2 when a car finishes. The first change of the light's flag ends the prompt.
 */
#include "game/tutorial/State1.h"

#include <memory>

#include "game/traffic/Cars.h"
#include "game/traffic/TrafficLight.h"
#include "game/tutorial/State2.h"
#include "game/tutorial/TutorialManager.h"

namespace Korvane::Tutorial {

void State1::Init() {
    TutorialManager& m = *Manager;
    m.ShowTip(1);
    if (TrafficLight* light = m.Light.Get()) light->Deactivate();
    m.CreateAndStoreCar();
    if (Cars* car = m.CarSpawned.Get()) car->ToggleNoAngry(true);
    After(5.0f, [](TutorialManager& m) {
        m.FadeInText();
        m.FadeInCircle();
        if (TrafficLight* light = m.Light.Get()) light->SetProcessInput(true);
    });
}

void State1::OnTrafficLightTap() {
    // The flag changes again when the passing car closes the yellow light; that second call must
    // do nothing.
    if (_tapDone) return;
    TutorialManager& m = *Manager;
    // Only input stops here; Deactivate would turn the light red again and hold the car.
    if (TrafficLight* light = m.Light.Get()) light->SetProcessInput(false);
    m.FadeOutCircle();
    m.FadeOutText();
    _tapDone = true;
}

void State1::OnCarFinish() {
    TutorialManager& m = *Manager;
    m.SetState(std::make_shared<State2>(&m));
}

} // namespace Korvane::Tutorial

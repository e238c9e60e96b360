/*
 * Walks through two taps, with _time telling them apart because both arrive through
 * OnTrafficLightTap. The first closes the light left green and brings a car to wait at it; once
 * that car is angry, input returns and the second tap releases it. The car's finish leads to
 * State4.
 */
#include "game/tutorial/State3.h"

#include <memory>

#include "engine/core/Time.h"
#include "game/traffic/Cars.h"
#include "game/traffic/TrafficLight.h"
#include "game/tutorial/State4.h"
#include "game/tutorial/TutorialManager.h"

namespace Korvane::Tutorial {

void State3::Init() {
    TutorialManager& m = *Manager;
    m.ShowTip(3);
    m.FadeInText();
    m.FadeInCircle();
    // The light is still green from the step before.
    if (TrafficLight* light = m.Light.Get()) light->SetProcessInput(true);
}

void State3::OnTrafficLightTap() {
    TutorialManager& m = *Manager;
    if (_time == 0) {
        // The player's tap has turned the light red.
        _time = 1;
        TrafficLight* light = m.Light.Get();
        if (light) light->OnlyDoubleTapMode = false;
        m.CreateAndStoreCar();
        After(5.0f, [](TutorialManager& m) {
            if (Cars* car = m.CarSpawned.Get()) car->ToggleQuickAngry(true);
        });
        m.FadeOutCircle();
        m.FadeOutText();
        // The tap has already closed the light, so this only stops input until OnCarAngry gives it
        // back.
        if (light) light->Deactivate();
        After(5.0f, [](TutorialManager& m) {
            m.ShowTip(4);
            m.FadeInText();
            // Shortens the wait for the driver's anger; OnCarAngry restores normal speed.
            Engine::Time::SetTimeScale(2.0f);
        });
    } else if (_time == 1) {
        // The player lets the angry driver go.
        _time = 2;
        // When the released car closes the yellow light the flag changes once more, but _time is 2
        // by then and neither branch runs.
        m.FadeOutText();
        m.FadeOutCircle();
        if (TrafficLight* light = m.Light.Get()) light->SetProcessInput(false);
        After(1.0f, [](TutorialManager& m) {
            if (Engine::Transform* row = m.AllDiamonds.Get()) row->gameObject().SetActive(true);
            m.FadeInDiamonds();
            m.ShowTip(5);
            // The cross therefore comes about 1.6 seconds after the tap: 1.0 for this action plus
            // 0.6 for the nested one.
            m.FadeInText();
            // Counted from this action, not from the tap.
            TutorialState::After(&m, 0.6f, [](TutorialManager& m) { m.SetDiamondCross(0); });
        });
    }
}

void State3::OnCarAngry() {
    TutorialManager& m = *Manager;
    Engine::Time::SetTimeScale(1.0f);
    m.FadeInCircle();
    if (TrafficLight* light = m.Light.Get()) light->SetProcessInput(true);
}

void State3::OnCarFinish() {
    TutorialManager& m = *Manager;
    m.SetState(std::make_shared<State4>(&m));
    if (TrafficLight* light = m.Light.Get()) light->Deactivate();
}

} // namespace Korvane::Tutorial

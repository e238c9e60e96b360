/*
 * Plays the closing sequence purely by delays and hands the level back to normal play, without
 * setting a further step. The light stays shut until 8 seconds in, so the car requested at 5.5
 * seconds cannot be released before then.
 */
#include "game/tutorial/State5.h"

#include "game/traffic/Path.h"
#include "game/traffic/TrafficLight.h"
#include "game/tutorial/TutorialManager.h"

namespace Korvane::Tutorial {

void State5::Init() {
    TutorialManager& m = *Manager;
    if (TrafficLight* light = m.Light.Get()) light->Deactivate();
    After(1.5f, [](TutorialManager& m) {
        m.ShowTip(8);
        m.FadeInText();
    });
    After(5.5f, [](TutorialManager& m) {
        m.FadeOutText();
        if (Path* a = m.PathA.Get()) a->CreateCar();
    });
    After(8.0f, [](TutorialManager& m) {
        if (TrafficLight* light = m.Light.Get()) light->SetProcessInput(true);
        m.ShowTip(7);
        m.FadeInText();
        m.ReturnLevelToNormal();
        // Nested, so the last tip fades 4 seconds after it appears, about 12 seconds into the
        // step.
        TutorialState::After(&m, 4.0f, [](TutorialManager& m) { m.FadeOutText(); });
    });
}

} // namespace Korvane::Tutorial

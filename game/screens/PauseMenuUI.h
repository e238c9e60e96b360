#pragma once
// The pause page: continue, restart, the level list, the main menu, and the
// switches for sound, colour-blind lights, vibration and the dark theme. A
// switch button shows its option by its interactable flag (on = interactable).

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/ui/Button.h"
#include "engine/ui/GraphicRaycaster.h"
#include "game/screens/ScreenText.h"

namespace Korvane {

class PauseMenuUI : public Engine::Behaviour {
public:
    Engine::Ref<Engine::GraphicRaycaster> ParentRaycaster;
    Engine::Ref<Engine::Button> SoundButton;
    Engine::Ref<Engine::Button> ColorBlindButton;
    // Either may be absent.
    Engine::Ref<Engine::Button> VibrateButton;
    Engine::Ref<Engine::Button> DarkModeButton;
    Engine::Ref<ScreenText> pauseText;
    Engine::Ref<ScreenText> continueText;
    Engine::Ref<ScreenText> restartText;
    Engine::Ref<ScreenText> levelSelectText;
    Engine::Ref<ScreenText> mainMenuText; // may be absent

    void Start() override;
    void Reflect(Engine::Reflector& r) override;

    void OnContinue();
    void OnRestart();
    void OnLevelSelect();
    void OnMainMenu();
    void OnSound();
    void OnColorBlind();
    void OnVibrate();
    void OnDarkMode();
};

} // namespace Korvane

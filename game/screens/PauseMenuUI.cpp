/*
 * Runs the pause page. Start copies the current options onto the switch buttons and fills the
 * labels; after that the registered actions answer the presses. The options themselves live in
 * GameManager, the sound registry and the stored preferences, and a button's interactable flag
 * mirrors them. OnSound and OnVibrate also read that flag as the old value, so it has to be
 * rewritten after each change. GameManager is tested before each use, so the page can stand
 * without one.
 */
#include "game/screens/PauseMenuUI.h"

#include "engine/core/TypeRegistry.h"
#include "engine/serialize/Reflector.h"
#include "engine/ui/UIActions.h"
#include "game/level/GameManager.h"
#include "game/progress/StoredPreferences.h"
#include "game/sound/SoundManager.h"
#include "helper/sound/SoundManager.h"
#include "text/LocalizationManager.h"

ENGINE_REGISTER_TYPE(Korvane::PauseMenuUI, "Korvane::PauseMenuUI")
ENGINE_UI_ACTION(Korvane::PauseMenuUI, "OnContinue", &Korvane::PauseMenuUI::OnContinue)
ENGINE_UI_ACTION(Korvane::PauseMenuUI, "OnRestart", &Korvane::PauseMenuUI::OnRestart)
ENGINE_UI_ACTION(Korvane::PauseMenuUI, "OnLevelSelect", &Korvane::PauseMenuUI::OnLevelSelect)
ENGINE_UI_ACTION(Korvane::PauseMenuUI, "OnMainMenu", &Korvane::PauseMenuUI::OnMainMenu)
ENGINE_UI_ACTION(Korvane::PauseMenuUI, "OnSound", &Korvane::PauseMenuUI::OnSound)
ENGINE_UI_ACTION(Korvane::PauseMenuUI, "OnColorBlind", &Korvane::PauseMenuUI::OnColorBlind)
ENGINE_UI_ACTION(Korvane::PauseMenuUI, "OnVibrate", &Korvane::PauseMenuUI::OnVibrate)
ENGINE_UI_ACTION(Korvane::PauseMenuUI, "OnDarkMode", &Korvane::PauseMenuUI::OnDarkMode)

namespace Korvane {
namespace {

// Instance is tested first, so a page without a SoundManager works silently.
void Forward() {
    if (SoundManager* sound = SoundManager::Instance.Get()) sound->PlayUIForward();
}
void Backward() {
    if (SoundManager* sound = SoundManager::Instance.Get()) sound->PlayUIBackward();
}
GameHelper::Sound::SoundManager* Registry() { return GameHelper::Sound::SoundManager::Instance(); }

} // namespace

void PauseMenuUI::Reflect(Engine::Reflector& r) {
    r.Field("ParentRaycaster", ParentRaycaster);
    r.Field("SoundButton", SoundButton);
    r.Field("ColorBlindButton", ColorBlindButton);
    r.Field("VibrateButton", VibrateButton);
    r.Field("DarkModeButton", DarkModeButton);
    r.Field("pauseText", pauseText);
    r.Field("continueText", continueText);
    r.Field("restartText", restartText);
    r.Field("levelSelectText", levelSelectText);
    r.Field("mainMenuText", mainMenuText);
}

void PauseMenuUI::Start() {
    const GameManager* manager = GameManager::Instance.Get();
    // Vibration comes from the registry and needs no GameManager. The colour-blind and dark
    // switches do, and without one their buttons keep the state they were loaded with.
    if (VibrateButton) VibrateButton->SetInteractable(Registry()->Vibrate());
    // Inverted, because the flag means sound on while Muted means a global volume of 0.
    if (SoundButton) SoundButton->SetInteractable(!SoundManager::Muted());
    if (ColorBlindButton && manager) ColorBlindButton->SetInteractable(manager->ColorBlindMode());
    if (DarkModeButton && manager) DarkModeButton->SetInteractable(manager->DarkMode());
    // Set passes over a null label and one that already shows the text, so absent labels need no
    // test here.
    ScreenTexts::Set(pauseText.Get(), LocalizationManager::GetMessage("PAUSED"));
    ScreenTexts::Set(continueText.Get(), LocalizationManager::GetMessage("CONTINUE"));
    ScreenTexts::Set(restartText.Get(), LocalizationManager::GetMessage("RESTART"));
    ScreenTexts::Set(levelSelectText.Get(), LocalizationManager::GetMessage("LEVEL SELECT"));
    ScreenTexts::Set(mainMenuText.Get(), LocalizationManager::GetMessage("MAIN MENU"));
}

void PauseMenuUI::OnContinue() {
    Backward();
    if (GameManager* manager = GameManager::Instance.Get()) manager->TogglePauseGame();
}

void PauseMenuUI::OnRestart() {
    // Switched off before the load is asked for, so that a second press cannot ask for another.
    // Nothing on this page switches it on again.
    if (ParentRaycaster) ParentRaycaster->SetEnabled(false);
    if (GameManager* manager = GameManager::Instance.Get()) manager->RestartLevelAsynced();
    Backward();
}

void PauseMenuUI::OnLevelSelect() {
    if (ParentRaycaster) ParentRaycaster->SetEnabled(false);
    if (GameManager* manager = GameManager::Instance.Get()) manager->LoadLevelSelectAsynced(true);
    Backward();
}

void PauseMenuUI::OnMainMenu() {
    if (ParentRaycaster) ParentRaycaster->SetEnabled(false);
    if (GameManager* manager = GameManager::Instance.Get()) manager->LoadMainMenuAsynced();
    Backward();
}

void PauseMenuUI::OnSound() {
    if (!SoundButton) return;
    // The flag holds the old state, so its inverse is the wanted one: with sound off it is false,
    // which gives on = true.
    const bool on = !SoundButton->interactable();
    if (GameManager* manager = GameManager::Instance.Get()) manager->ToggleSound(on);
    SoundButton->SetInteractable(on);
}

void PauseMenuUI::OnColorBlind() {
    GameManager* manager = GameManager::Instance.Get();
    if (!manager) return;
    manager->SetColorBlindMode(!manager->ColorBlindMode());
    // Read back after the change, so that the button and the click follow what the manager now
    // holds.
    const bool on = manager->ColorBlindMode();
    if (ColorBlindButton) ColorBlindButton->SetInteractable(on);
    if (on) Forward();
    else Backward();
}

void PauseMenuUI::OnVibrate() {
    const bool before = VibrateButton ? VibrateButton->interactable() : Registry()->Vibrate();
    const bool on = !before;
    // Set before the click below, whose haptic asks the registry: switching on is felt at once,
    // switching off is not.
    Registry()->SetVibrate(on);
    // Stored as well, since SoundManager::Start fills the registry's switch from the preferences.
    SavedData::StoredPreferences::WriteVibrate(on);
    if (VibrateButton) VibrateButton->SetInteractable(on);
    if (before) Backward();
    else Forward();
}

void PauseMenuUI::OnDarkMode() {
    GameManager* manager = GameManager::Instance.Get();
    if (!manager) return;
    manager->ToggleDarkMode(false);
    if (DarkModeButton) DarkModeButton->SetInteractable(manager->DarkMode());
    if (manager->DarkMode()) Forward();
    else Backward();
}

} // namespace Korvane

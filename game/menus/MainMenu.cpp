/*
 * Drives the main menu: it sends Play to the tutorial or the level list, turns the back key into a
 * two-step quit, and blends the camera's backdrop when the theme changes. Timed steps go through
 * Helper's WaitAndDo, whose callbacks run later and therefore hold checked references instead of
 * relying on the menu still being there. The theme subscription lives from OnEnable to OnDisable,
 * tied to the GameManager that was current when it was made.
 */
#include "game/menus/MainMenu.h"

#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/core/TypeRegistry.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "engine/serialize/Reflector.h"
#include "engine/serialize/SceneBuilder.h"
#include "engine/ui/Image.h"
#include "engine/ui/UIActions.h"
#include "game/level/GameManager.h"
#include "game/menus/LevelSelectScreen.h"
#include "game/progress/GameProgress.h"
#include "helper/Helper.h"
#include "helper/ui/ScreenFader.h"
#include "helper/ui/Toast.h"
#include "text/LocalizationManager.h"
#include "game/menus/MenuText.h"

ENGINE_REGISTER_TYPE(Korvane::MainMenu::MainMenu, "Korvane::MainMenu::MainMenu")

namespace Korvane::MainMenu {

using GameHelper::Helper;
using SavedData::GameProgress;
using SavedData::LevelState;

void MainMenu::Reflect(Engine::Reflector& r) {
    r.Field("ScreenFaderTemplate", ScreenFaderTemplate);
    r.Field("Cover", Cover);
    r.Field("FadeDuration", FadeDuration);
    r.Field("playText", playText);
    r.Field("Forward", Forward);
    r.Field("Backward", Backward);
    r.Field("ScrollValueChangeSFX", ScrollValueChangeSFX);
    r.Field("mainMenuCamera", mainMenuCamera);
}

void MainMenu::ShowUI() { LevelSelectScreen::HideUI(); }

void MainMenu::Awake() {
    Init();
    if (SoundManager::Instance) SoundManager::Instance->OnMainMenuStart();
}

void MainMenu::Start() {
    GameManager::LoadData(false);
    // A fader that already exists is kept, so opening the menu again does not add a second one.
    if (!GameHelper::ScreenFader::Instance)
        if (const Engine::Prefab* fader = ScreenFaderTemplate.Get()) Engine::Instantiate(*fader);
    if (playText) MenuText::Set(playText.Get(), LocalizationManager::GetMessage("PLAY"));
    if (GameHelper::UI::Toast::Instance) GameHelper::UI::Toast::Instance->SetText(LocalizationManager::GetMessage("EXIT_TOAST"));
}

void MainMenu::OnEnable() {
    // Without a manager the token stays 0, which OnDisable reads as nothing to unsubscribe.
    if (!GameManager::Instance) return;
    _darkModeSource = GameManager::Instance.Get();
    _darkModeToken = GameManager::Instance->SetDarkModeEvent.Subscribe([this](bool value) { OnDarkModeSet(value); });
}

void MainMenu::OnDisable() {
    // The token belongs to the manager that issued it. If another instance has taken its place,
    // the token could stand for someone else's subscription there, so it is only dropped.
    if (_darkModeToken && _darkModeSource && GameManager::Instance.Get() == _darkModeSource.Get())
        GameManager::Instance->SetDarkModeEvent.Unsubscribe(_darkModeToken);
    _darkModeToken = 0;
}

void MainMenu::OnDarkModeSet(bool value) {
    if (mainMenuCamera)
        Helper::ChangeCameraColor(mainMenuCamera.Get(), value ? Engine::Colors::Black : Engine::Colors::White, 1.0f);
}

void MainMenu::Update() {
    // While the list is open the key is ignored here and does not count as a first press.
    const bool listOpen = LevelSelectScreen::Instance && LevelSelectScreen::Instance->gameObject().activeSelf();
    if (listOpen || !Engine::Input::GetKeyDown(Engine::KeyCode::Escape)) return;
    if (_exit) {
        QuitGame();
        return;
    }
    _exit = true;
    GameHelper::UI::Toast::ShowNotification();
    // The second press counts only while the notice runs: a fade of 0.5 and a wait of 2 would
    // leave 2.5 seconds. Without a toast the window is zero.
    float window = 0.0f;
    if (GameHelper::UI::Toast::Instance)
        window = GameHelper::UI::Toast::Instance->FadeDuration + GameHelper::UI::Toast::Instance->Wait;
    Engine::Ref<MainMenu> self(this);
    Helper::Instance()->WaitAndDo(window, [self] {
        if (self) self->_exit = false;
    });
}

// Keeps the cover solid white for half a second, fades it out over FadeDuration, then deactivates
// it; with the default 0.5 that takes about 1.01 seconds in all. The callbacks use copies of the
// cover and duration, so they do not touch the menu itself.
void MainMenu::Show() {
    if (!Cover) return;
    Cover->gameObject().SetActive(true);
    Cover->color = Engine::Colors::White;
    Engine::Ref<Engine::Image> cover = Cover;
    const float duration = FadeDuration;
    Helper::Instance()->WaitAndDo(0.5f, [cover, duration] {
        if (!cover) return;
        Helper::ChangeUIColor(cover.Get(), Engine::Colors::Clear, duration);
        // The extra 0.01 lets the fade finish before the object is switched off.
        Helper::Instance()->WaitAndDo(duration + 0.01f, [cover] {
            if (cover) cover->gameObject().SetActive(false);
        });
    });
}

void MainMenu::OnPlayDown() {
    SoundManager::PlaySound(Forward);
    // The list has to hold at least three entries before entry 1 is trusted to choose the
    // tutorial. With three entries and entry 1 Locked, Play loads index 0; a null or two-entry
    // list opens the level list instead.
    const auto& stars = GameProgress::StarsReceived();
    // The tutorial opens level 1; once it has been started, Play leads to
    // the list.
    if (!stars || stars->size() < 3 || (*stars)[1] != LevelState::Locked)
        LevelSelectScreen::ShowUI();
    else
        GameManager::LoadLevelAsynced(0);
}

void MainMenu::LoadTutorial() { GameManager::LoadLevelAsynced(0); }

void MainMenu::OnSoundDown() { SoundManager::SetMuted(!SoundManager::Muted()); }

void MainMenu::QuitGame() { Engine::Runtime::Current().Quit(); }

} // namespace Korvane::MainMenu

ENGINE_UI_ACTION(Korvane::MainMenu::MainMenu, "OnPlayDown", &Korvane::MainMenu::MainMenu::OnPlayDown)
ENGINE_UI_ACTION(Korvane::MainMenu::MainMenu, "LoadTutorial", &Korvane::MainMenu::MainMenu::LoadTutorial)
ENGINE_UI_ACTION(Korvane::MainMenu::MainMenu, "OnSoundDown", &Korvane::MainMenu::MainMenu::OnSoundDown)
ENGINE_UI_ACTION(Korvane::MainMenu::MainMenu, "QuitGame", &Korvane::MainMenu::MainMenu::QuitGame)

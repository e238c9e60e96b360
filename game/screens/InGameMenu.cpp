/*
 * Switches the overlay pages of a level scene on and off and drives the blur behind them. Awake
 * gives the blur image a material of its own; ActivateBlur and DeactivateBlur then tween that
 * material, and the second switches the image off when its tween ends. Pausing swaps the HUD for
 * the pause page and its blur at once. The chaos and game-complete pages fade instead, and the
 * steps that must wait for a fade go through the helper's WaitAndDo.
 */
#include "game/screens/InGameMenu.h"

#include "engine/core/GameObject.h"
#include "engine/core/TypeRegistry.h"
#include "engine/motion/Tween.h"
#include "engine/serialize/Reflector.h"
#include "engine/ui/GraphicRaycaster.h"
#include "engine/ui/UIActions.h"
#include "game/level/EndGameInfo.h"
#include "game/level/GameManager.h"
#include "game/screens/FadeUIGroup.h"
#include "game/screens/InGameUIManager.h"
#include "game/screens/LevelEndScreen.h"
#include "game/sound/SoundManager.h"
#include "helper/Helper.h"
#include "helper/ui/ClickOnBackPress.h"
#include "text/LocalizationManager.h"

ENGINE_REGISTER_TYPE(Korvane::InGameMenu, "Korvane::InGameMenu")
ENGINE_UI_ACTION(Korvane::InGameMenu, "HideChaosPage", &Korvane::InGameMenu::HideChaosPage)
ENGINE_UI_ACTION(Korvane::InGameMenu, "HideGameCompletePage", &Korvane::InGameMenu::HideGameCompletePage)
ENGINE_UI_ACTION(Korvane::InGameMenu, "ShowChaosPage", &Korvane::InGameMenu::ShowChaosPage)

namespace Korvane {
namespace {

// The chaos page closes over this long before it goes.
constexpr float ChaosPageCloseTime = 1.01f;
// The game-complete page takes taps once it has faded in.
constexpr float GameCompleteTapDelay = 1.0f;
const Engine::Color ClearWhite{1.0f, 1.0f, 1.0f, 0.0f};

} // namespace

// The strings are the keys the fields are saved and loaded under, so a renamed key no longer
// matches data stored under the old one. _blurMat is left out, as Awake makes it anew.
void InGameMenu::Reflect(Engine::Reflector& r) {
    r.Field("PauseMenuParent", PauseMenuParent);
    r.Field("EndScreen", EndScreen);
    r.Field("BlurTexture", BlurTexture);
    r.Field("_blurProperty", _blurProperty);
    r.Field("BlurValue", BlurValue);
    r.Field("darkModeBlurColor", darkModeBlurColor);
    r.Field("ToBlurDuration", ToBlurDuration);
    r.Field("ChaosMode", ChaosMode);
    r.Field("GameComplete", GameComplete);
    r.Field("chaosModeExplanationTitle", chaosModeExplanationTitle);
    r.Field("chaosModeExplanationText", chaosModeExplanationText);
    r.Field("levelEndClickOnBackPress", levelEndClickOnBackPress);
    r.Field("isActive", isActive);
}

void InGameMenu::Awake() {
    Init();
    // The blur's own material copy: the goal page turns the blur on before
    // this menu's first frame.
    if (Engine::Image* blur = BlurTexture.Get())
        if (const auto shared = blur->material()) {
            // The tweens write into this material; on the shared one they would change whatever
            // else uses it. Without an image or a material _blurMat stays null, and the blur is
            // then switched on and off without a fade.
            _blurMat = shared->Clone();
            blur->SetMaterial(_blurMat);
        }
}

void InGameMenu::Start() { SetChaosTexts(); }

void InGameMenu::SetChaosTexts() {
    ScreenTexts::Set(chaosModeExplanationTitle.Get(), LocalizationManager::GetMessage("Chaos Mode"));
    ScreenTexts::Set(chaosModeExplanationText.Get(), LocalizationManager::GetMessage("Chaos Mode Description"));
}

void InGameMenu::TogglePauseUI(bool val) {
    const GameManager* manager = GameManager::Instance.Get();
    // The check covers hiding too: a call with false once the level is no longer active leaves the
    // pause page and the blur as they are.
    if (!manager || !manager->LevelActive()) return;
    if (val) {
        if (InGameUIManager* hud = InGameUIManager::Instance.Get()) hud->DeactivateUI();
        ActivateBlur(true);
    } else {
        if (InGameUIManager* hud = InGameUIManager::Instance.Get()) hud->ActivateUI();
        DeactivateBlur(true);
    }
    if (Engine::Transform* page = PauseMenuParent.Get()) page->gameObject().SetActive(val);
}

bool InGameMenu::PausePageShown() const {
    const Engine::Transform* page = PauseMenuParent.Get();
    return page && page->gameObject().activeSelf();
}

void InGameMenu::ShowEndScreen(const EndGameInfo& info) {
    if (LevelEndScreen* screen = EndScreen.Get()) screen->ShowEndScreen(info);
}

void InGameMenu::KillBlurTweens() {
    // Strength and tint are both tweened on this one material, so one call ends both.
    if (_blurMat) Engine::Tween::KillTweensOf(_blurMat.get());
}

void InGameMenu::ActivateBlur(bool immediately) {
    // An immediate change is a tween of zero seconds, so both cases share the code below.
    const float d = immediately ? 0.0f : ToBlurDuration;
    Engine::Image* blur = BlurTexture.Get();
    if (!blur) return;
    blur->gameObject().SetActive(true);
    if (!_blurMat) return;
    KillBlurTweens();
    Engine::Tween::MaterialFloat(_blurMat, _blurProperty, BlurValue, d);
    const GameManager* manager = GameManager::Instance.Get();
    const bool dark = manager && manager->DarkMode() && manager->IsDarkModeAvailable();
    Engine::Tween::MaterialColor(_blurMat, "_Color", dark ? darkModeBlurColor : Engine::Colors::White, d);
}

void InGameMenu::DeactivateBlur(bool immediately) {
    const float d = immediately ? 0.0f : ToBlurDuration;
    if (!_blurMat) {
        if (Engine::Image* blur = BlurTexture.Get()) blur->gameObject().SetActive(false);
        return;
    }
    KillBlurTweens();
    Engine::Tween::MaterialColor(_blurMat, "_Color", Engine::Colors::White, d);
    // The callback keeps its own reference to the image, so it does not need the menu to exist
    // when the fade ends. The image stays on until the strength has reached 0; switching it off
    // sooner would cut the fade short.
    const Engine::Ref<Engine::Image> blur = BlurTexture;
    Engine::Tween::MaterialFloat(_blurMat, _blurProperty, 0.0f, d).OnComplete([blur] {
        if (Engine::Image* image = blur.Get()) image->gameObject().SetActive(false);
    });
}

void InGameMenu::ShowChaosPage() {
    FadeUIGroup* page = ChaosMode.Get();
    if (!page) return;
    page->gameObject().SetActive(true);
    // The back key would otherwise press the level-end button under the open page. HideChaosPage
    // turns it on again.
    if (auto* back = levelEndClickOnBackPress.Get()) back->SetEnabled(false);
    SetChaosTexts();
    // Cleared before FadeIn, so the page does not start from the colour an earlier showing left.
    page->SetUIColor(ClearWhite);
    page->FadeIn();
}

void InGameMenu::HideChaosPage() {
    FadeUIGroup* page = ChaosMode.Get();
    if (!page) return;
    page->FadeOut();
    const Engine::Ref<FadeUIGroup> pageRef = ChaosMode;
    const Engine::Ref<GameHelper::UI::ClickOnBackPress> back = levelEndClickOnBackPress;
    // The page has to stay active while it fades. The back key stays off for the same 1.01
    // seconds, so it cannot press the level-end button while the page is still closing.
    GameHelper::Helper::Instance()->WaitAndDo(ChaosPageCloseTime, [pageRef, back] {
        if (FadeUIGroup* p = pageRef.Get()) p->gameObject().SetActive(false);
        if (auto* b = back.Get()) b->SetEnabled(true);
    });
}

void InGameMenu::ShowGameCompletePage() {
    if (SoundManager* sound = SoundManager::Instance.Get()) sound->OnGameCompletePage();
    FadeUIGroup* page = GameComplete.Get();
    if (!page) return;
    page->gameObject().SetActive(true);
    page->SetUIColor(ClearWhite);
    page->FadeIn();
    const Engine::Ref<InGameMenu> self(this);
    // LevelEndScreen::PlayNext switches its ParentRaycaster off before it comes here. This turns
    // on the raycaster of the menu's own object after a second, so that the page can be tapped.
    GameHelper::Helper::Instance()->WaitAndDo(GameCompleteTapDelay, [self] {
        if (InGameMenu* menu = self.Get())
            if (auto* raycaster = menu->GetComponent<Engine::GraphicRaycaster>()) raycaster->SetEnabled(true);
    });
}

void InGameMenu::HideGameCompletePage() {
    if (GameManager* manager = GameManager::Instance.Get()) manager->LoadMainMenuAsynced();
}

void InGameMenu::ActivateUI() { Toggle(true); }
void InGameMenu::DeactivateUI() { Toggle(false); }

void InGameMenu::Toggle(bool val) {
    for (Engine::Transform* child : transform().children()) child->gameObject().SetActive(val);
    isActive = val;
}

} // namespace Korvane

/*
 * Presents a level's result as a timed sequence and handles the buttons that lead away from it.
 * ShowEndScreen does the setup at once: it picks pictures, texts and star controllers for the
 * result, makes the texts transparent and switches the stars off. Waits started through the helper
 * then reveal the body, the texts, the Rush Hour badge and the stars. These delayed steps hold
 * references and look them up again when they run, since the objects may be gone by then. What
 * differs for a Rush Hour run is chosen by the GameManager's chaos mode.
 */
#include "game/screens/LevelEndScreen.h"

#include <spdlog/fmt/fmt.h>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/TypeRegistry.h"
#include "engine/motion/Tween.h"
#include "engine/platform/Prefs.h"
#include "engine/serialize/Reflector.h"
#include "engine/ui/UIActions.h"
#include "game/level/GameManager.h"
#include "game/level/SceneLoader.h"
#include "game/screens/InGameMenu.h"
#include "game/sound/SoundManager.h"
#include "game/stamina/PowerManager.h"
#include "helper/Helper.h"
#include "services/KyxSDKManager.h"
#include "text/LocalizationManager.h"

ENGINE_REGISTER_TYPE(Korvane::LevelEndScreen, "Korvane::LevelEndScreen")
ENGINE_UI_ACTION(Korvane::LevelEndScreen, "PlayAgain", &Korvane::LevelEndScreen::PlayAgain)
ENGINE_UI_ACTION(Korvane::LevelEndScreen, "PlayNext", &Korvane::LevelEndScreen::PlayNext)
ENGINE_UI_ACTION(Korvane::LevelEndScreen, "OnLevelSelect", &Korvane::LevelEndScreen::OnLevelSelect)
ENGINE_UI_ACTION(Korvane::LevelEndScreen, "OnRushHourClick", &Korvane::LevelEndScreen::OnRushHourClick)
ENGINE_UI_ACTION(Korvane::LevelEndScreen, "AdCallback", &Korvane::LevelEndScreen::AdCallback)
ENGINE_UI_ACTION(Korvane::LevelEndScreen, "ShowLeaderboards", &Korvane::LevelEndScreen::ShowLeaderboards)

namespace Korvane {
namespace {

using Status = EndGameInfo::EndGameStatus;

// Stamina a watched advertisement gives.
constexpr int AdReward = 3;

SoundManager* Sound() { return SoundManager::Instance.Get(); }

bool ChaosRun() {
    const GameManager* manager = GameManager::Instance.Get();
    return manager && manager->ChaosMode();
}

std::string Message(const char* key) { return LocalizationManager::GetMessage(key); }

// A play button of the main menu's kind carries a "negativeSpace" colour; a
// plain button does not, and keeps its look.
void SetNegativeSpace(Engine::Component* button, const Engine::Color& color) {
    if (!button) return;
    std::vector<std::string> errors;
    Engine::SerializeContext context;
    context.file = "play button";
    context.errors = &errors;
    context.checkAssets = false;
    context.referenceOf = [](const Engine::GameObject*) { return Engine::Json(); };
    context.resolveObject = [](const Engine::Json&) -> Engine::GameObject* { return nullptr; };
    Engine::Json current = Engine::Json::object();
    // A trial save shows whether this button has the field at all: Reflect writes the button's
    // keys into current, and a plain button leaves negativeSpace out.
    Engine::Reflector saver(Engine::Reflector::Mode::Save, current, context, "play button");
    button->Reflect(saver);
    if (!current.contains("negativeSpace")) return;
    // The button is known here only as a Component, so its colour is set through its own Reflect,
    // from a node that holds just this key, in the order red, green, blue, alpha.
    Engine::Json node = {{"negativeSpace", {color.r, color.g, color.b, color.a}}};
    Engine::Reflector loader(Engine::Reflector::Mode::Load, node, context, "play button");
    button->Reflect(loader);
    context.RunFixups();
}

void SetButtonLabel(Engine::Component* button, const std::string& text) {
    if (!button) return;
    ScreenTexts::Set(button->gameObject().GetComponentInChildren<ScreenText>(true), text);
}

} // namespace

// The timings can be loaded from data, so the defaults in the class need not be the values in
// force. _info and _shown are run-time state and are left out.
void LevelEndScreen::Reflect(Engine::Reflector& r) {
    r.Field("EndBGFadeDuration", EndBGFadeDuration);
    r.Field("EndBGFadeWait", EndBGFadeWait);
    r.Field("TextFadeDuration", TextFadeDuration);
    r.Field("TextFadeWait", TextFadeWait);
    r.Field("RHUnlockedWait", RHUnlockedWait);
    r.Field("ParentRaycaster", ParentRaycaster);
    r.Field("Main", Main);
    r.Field("EndBG", EndBG);
    r.Field("SuccessBG", SuccessBG);
    r.Field("VIPCrashedBG", VIPCrashedBG);
    r.Field("FailureBG", FailureBG);
    r.Field("EndTitleText", EndTitleText);
    r.Field("InformationText", InformationText);
    r.Field("EndLine1", EndLine1);
    r.Field("EndLine2", EndLine2);
    r.Field("EndLine3", EndLine3);
    r.Field("EndTick", EndTick);
    r.Field("TickSuccessController", TickSuccessController);
    r.Field("TickFailController", TickFailController);
    r.Field("Star1", Star1);
    r.Field("Star2", Star2);
    r.Field("Star3", Star3);
    r.Field("StarSuccessController", StarSuccessController);
    r.Field("RH_StarSuccessController", RH_StarSuccessController);
    r.Field("StarFailController", StarFailController);
    r.Field("StarNullController", StarNullController);
    r.Field("RushHourUnlocked", RushHourUnlocked);
    r.Field("PlayNextButton", PlayNextButton);
    r.Field("EndToFadeImages", EndToFadeImages);
    r.Field("playAgainLocalizedButton", playAgainLocalizedButton);
    r.Field("playNextLocalizedButton", playNextLocalizedButton);
    r.Field("continueLocalizedButton", continueLocalizedButton);
    r.Field("chaosModeUnlocked", chaosModeUnlocked);
    r.Field("AdPanel", AdPanel);
    r.Field("starMuted", starMuted);
}

const Engine::AssetRef<Engine::AnimatorController>& LevelEndScreen::GetCorrectTickAnimator(Status status) const {
    return status == Status::Success ? TickSuccessController : TickFailController;
}

void LevelEndScreen::ShowEndScreen(const EndGameInfo& info) {
    // A copy, since Shown hands out a pointer to it after the caller's record may be gone.
    _info = info;
    _shown = true;
    GameHelper::Helper* helper = GameHelper::Helper::Instance();

    if (Engine::Animator* tick = EndTick.Get()) {
        tick->gameObject().SetActive(true);
        tick->SetRuntimeAnimatorController(GetCorrectTickAnimator(info.Status), false);
    }
    const Engine::Ref<Engine::GameObject> body = Main;
    // With the class defaults, the body appears and the background starts to fade at 1.0 s, the
    // texts start to fade at 1.5 s, when the badge also appears if there is one, and the stars
    // follow at 2.0, 2.5 and 3.0 s.
    helper->WaitAndDo(EndBGFadeWait, [body] {
        if (Engine::GameObject* main = body.Get()) main->SetActive(true);
    });
    if (Engine::Image* bg = EndBG.Get()) {
        const auto& sprite = info.Status == Status::Success      ? SuccessBG
                             : info.Status == Status::VIPCrashed ? VIPCrashedBG
                                                                 : FailureBG;
        bg->sprite = sprite;
        bg->gameObject().SetActive(true);
    }
    if (SoundManager* sound = Sound()) {
        sound->PlayAtLevelEnd(info.Status);
        sound->OnEndScreen();
    }
    if (Engine::Image* bg = EndBG.Get())
        Engine::Tween::GraphicColor(bg, Engine::Colors::White, EndBGFadeDuration).SetDelay(EndBGFadeWait);

    SetEndText(info);
    SetEndStars(info);
    // Has to come before the text fades, which wait for TextFadeWait and so start from alpha 0.
    // Run after them, it would blank texts already shown.
    SetAllUIToTransparent();

    GameManager* manager = GameManager::Instance.Get();
    // A win opens the button by itself, whatever the manager reports. After a lost run it opens
    // only if the next level is already unlocked.
    if (Engine::Button* next = PlayNextButton.Get())
        next->SetInteractable((manager && manager->IsNextLevelUnlocked()) || info.Status == Status::Success);
    ScreenTexts::Set(chaosModeUnlocked.Get(), Message("VICTORY_CHAOS"));

    if (info.ChaosModeUnlocked) {
        const Engine::Ref<Engine::Animator> badge = RushHourUnlocked;
        helper->WaitAndDo(RHUnlockedWait, [badge] {
            if (Engine::Animator* b = badge.Get()) b->gameObject().SetActive(true);
            if (SoundManager* sound = Sound()) sound->PlayRushHourUnlocked();
        });
    }

    const Engine::Ref<LevelEndScreen> self(this);
    // Copied out because info is the caller's reference and may be gone when the callback runs.
    const bool vip = info.VIPCrashed;
    helper->WaitAndDo(TextFadeWait, [self, vip] {
        LevelEndScreen* screen = self.Get();
        if (!screen) return;
        screen->TextFade(ScreenTexts::Graphic(screen->EndTitleText.Get()));
        // The VIP line takes the place of the three count lines, which then stay transparent.
        if (vip) {
            screen->TextFade(ScreenTexts::Graphic(screen->InformationText.Get()));
        } else {
            screen->TextFade(ScreenTexts::Graphic(screen->EndLine1.Get()));
            screen->TextFade(ScreenTexts::Graphic(screen->EndLine2.Get()));
            screen->TextFade(ScreenTexts::Graphic(screen->EndLine3.Get()));
        }
        for (const auto& graphic : screen->EndToFadeImages) screen->TextFade(graphic.Get());
    });

    // After a VIP crash the stars stay as SetEndStars left them, with their animators off, and no
    // star sound plays.
    if (!info.VIPCrashed) {
        ShowStar(Star1, 0);
        ShowStar(Star2, 1);
        ShowStar(Star3, 2);
    }
    AdvanceRateCountdown(info);
}

void LevelEndScreen::AdvanceRateCountdown(const EndGameInfo& info) {
    // The presence of NeverShowRateKey alone stops the countdown; its value is not read.
    if (info.Status != Status::Success || Engine::Prefs::HasKey(NeverShowRateKey)) return;
    if (!Engine::Prefs::HasKey(CountdownToShowRateKey)) {
        Engine::Prefs::SetInt(CountdownToShowRateKey, FirstRateCountdown);
    } else {
        // The first counted win stores 2, the second brings it down to 1 and the third to 0, where
        // further wins leave it.
        const int left = Engine::Prefs::GetInt(CountdownToShowRateKey, 0);
        if (left != 0) Engine::Prefs::SetInt(CountdownToShowRateKey, left - 1);
    }
    Engine::Prefs::Save();
}

void LevelEndScreen::SetEndText(const EndGameInfo& info) {
    // Failure and VIP crash are tested first, so a lost Rush Hour run gets the same title as a
    // lost normal one.
    const char* title = info.Status == Status::Failure      ? "FailedText"
                        : info.Status == Status::VIPCrashed ? "VIPCrashText"
                        : ChaosRun()                        ? "RH_SuccessText"
                                                            : "SuccessText";
    ScreenTexts::Set(EndTitleText.Get(), Message(title));

    const Engine::Color buttonColor = info.Status == Status::Success ? SuccessButtonColor : FailButtonColor;
    if (playAgainLocalizedButton) {
        SetNegativeSpace(playAgainLocalizedButton.Get(), buttonColor);
        SetNegativeSpace(playNextLocalizedButton.Get(), buttonColor);
    }
    SetButtonLabel(playAgainLocalizedButton.Get(), Message("play again"));
    SetButtonLabel(playNextLocalizedButton.Get(), Message("play next"));
    SetButtonLabel(continueLocalizedButton.Get(), Message("CONTINUE"));

    ScreenTexts::Set(InformationText.Get(), info.VIPCrashed ? Message("VIPInformationText") : std::string());
    ScreenTexts::Set(EndLine1.Get(), fmt::format("{0} : {1}", Message("EndLine1Text"), info.GetCarCrossed()));
    ScreenTexts::Set(EndLine2.Get(), fmt::format("{0} : {1}", Message("EndLine2Text"), info.TotalAngryDriver));
    ScreenTexts::Set(EndLine3.Get(), fmt::format("{0} : {1}", Message("EndLine3Text"), info.TotalAccident));
}

const Engine::AssetRef<Engine::AnimatorController>& LevelEndScreen::StarController(bool successful, bool gained) const {
    // The first flag says whether the star was in play at all, the second whether it was earned.
    // So (false, true) still gives StarNullController, while (true, false) gives
    // StarFailController.
    if (!successful) return StarNullController;
    if (!gained) return StarFailController;
    return ChaosRun() ? RH_StarSuccessController : StarSuccessController;
}

void LevelEndScreen::SetEndStars(const EndGameInfo& info) {
    // The first star stands for bringing home exactly CarNeeded cars, and the other two are in
    // play only when it is earned. With 20 of 20 cars, 1 angry driver and no accident, the stars
    // are success, fail, success. With 18 of 20, the first is a fail and the others get the null
    // controller, whatever their counts.
    const bool done = info.TotalCarsCrossed == info.CarNeeded;
    const struct {
        Engine::Animator* star;
        bool successful;
        bool gained;
    } stars[] = {{Star1.Get(), true, done},
                 {Star2.Get(), done, info.TotalAngryDriver == 0},
                 {Star3.Get(), done, info.TotalAccident == 0}};
    for (const auto& s : stars)
        if (s.star) s.star->SetRuntimeAnimatorController(StarController(s.successful, s.gained), false);
    // Each star waits, switched off, for its own reveal.
    for (const auto& s : stars)
        if (s.star) s.star->SetEnabled(false);
}

void LevelEndScreen::SetAllUIToTransparent() {
    ScreenTexts::SetAlpha(EndLine1.Get(), 0.0f);
    ScreenTexts::SetAlpha(EndLine2.Get(), 0.0f);
    ScreenTexts::SetAlpha(EndLine3.Get(), 0.0f);
    ScreenTexts::SetAlpha(EndTitleText.Get(), 0.0f);
    for (const auto& graphic : EndToFadeImages)
        if (Engine::Graphic* g = graphic.Get()) g->color.a = 0.0f;
}

void LevelEndScreen::TextFade(Engine::Graphic* graphic) {
    if (!graphic) return;
    // The target is white, so the fade replaces the graphic's own tint as well as raising its
    // alpha.
    GameHelper::Helper::ChangeUIColor(Engine::Ref<Engine::Graphic>(graphic), Engine::Colors::White, TextFadeDuration);
}

void LevelEndScreen::ShowStar(Engine::Ref<Engine::Animator> star, int index) {
    // The first star comes when the text fade is over and the others follow StarInterval apart.
    // With the defaults, index 2 waits 2 * 0.5 + 1.5 + 0.5 = 3.0 s.
    const float wait = static_cast<float>(index) * StarInterval + TextFadeWait + TextFadeDuration;
    const Engine::Ref<LevelEndScreen> self(this);
    GameHelper::Helper::Instance()->WaitAndDo(wait, [self, star] {
        LevelEndScreen* screen = self.Get();
        Engine::Animator* animator = star.Get();
        if (!screen || !animator) return;
        animator->SetEnabled(true);
        // Checked at the reveal, so MuteStarsSound also works after ShowEndScreen, for the stars
        // still to come.
        if (screen->starMuted) return;
        const bool chaos = ChaosRun();
        const auto& success = chaos ? screen->RH_StarSuccessController : screen->StarSuccessController;
        // The star's result is not passed in but read back from the controller SetEndStars gave
        // it, so the sound follows the picture. A star without a controller counts as not gained,
        // even if the success controller is unset too.
        const bool yes = animator->runtimeAnimatorController() && animator->runtimeAnimatorController().get() == success.Get();
        if (SoundManager* sound = Sound()) {
            if (chaos) sound->PlayRHStar(yes);
            else sound->PlayStar(yes);
        }
    });
}

void LevelEndScreen::MuteStarsSound() { starMuted = true; }

void LevelEndScreen::PlayAgain() {
    // Off first, so that a second tap cannot start another load while this one is under way.
    if (ParentRaycaster) ParentRaycaster->SetEnabled(false);
    if (GameManager* manager = GameManager::Instance.Get()) manager->RestartLevelAsynced();
    if (SoundManager* sound = Sound()) sound->PlayUIBackward();
}

void LevelEndScreen::PlayNext() {
    if (ParentRaycaster) ParentRaycaster->SetEnabled(false);
    // After the last level there is nothing to load next: the scene stays and the game-complete
    // page opens over it. That page turns on the raycaster of the menu's object a second later.
    if (SceneLoader::IsLastLevel()) {
        if (InGameMenu* menu = InGameMenu::Instance.Get()) menu->ShowGameCompletePage();
    } else if (GameManager* manager = GameManager::Instance.Get()) {
        manager->NextLevelAsynced();
    }
    if (SoundManager* sound = Sound()) sound->PlayUIForward();
}

void LevelEndScreen::OnLevelSelect() {
    if (ParentRaycaster) ParentRaycaster->SetEnabled(false);
    if (GameManager* manager = GameManager::Instance.Get()) manager->LoadLevelSelectAsynced(true);
    if (SoundManager* sound = Sound()) sound->PlayUIBackward();
}

void LevelEndScreen::OnRushHourClick() {
    // ParentRaycaster stays on here, unlike in PlayAgain, PlayNext and OnLevelSelect, because
    // closing the chaos page brings the player back to this screen.
    if (InGameMenu* menu = InGameMenu::Instance.Get()) menu->ShowChaosPage();
}

void LevelEndScreen::AdCallback() {
    // The panel is held by reference and the PowerManager is looked up inside the callback,
    // because either may be gone by the time the advertisement ends. The panel stays open and no
    // stamina is added until the callback runs.
    const Engine::Ref<Engine::GameObject> panel = AdPanel;
    KyxSDK::KyxSDKManager::ShowReward([panel] {
        if (Engine::GameObject* p = panel.Get()) p->SetActive(false);
        if (PowerManager* power = PowerManager::Instance.Get()) power->ChangePower(AdReward);
    });
}

void LevelEndScreen::ShowLeaderboards() { KyxSDK::KyxSDKManager::ShowLeaderboards(); }

} // namespace Korvane

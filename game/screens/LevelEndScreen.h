#pragma once
// The level-end screen: a short timed presentation of the result (a tick or
// a cross, a background per result, a title, three count lines or the VIP
// line, up to three stars, the Rush Hour badge when this run opened it),
// then the ways out: play again, play next, the level list, the chaos page,
// an advertisement for stamina and the leaderboards. It also counts down to
// the rating prompt on every won level. Timings are game seconds.

#include <memory>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorController.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/platform/Resources.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/GraphicRaycaster.h"
#include "engine/ui/Image.h"
#include "game/level/EndGameInfo.h"
#include "game/screens/IGameUI.h"
#include "game/screens/ScreenText.h"

namespace Korvane {

class LevelEndScreen : public Engine::Behaviour, public IGameUI {
public:
    float EndBGFadeDuration = 0.5f;
    float EndBGFadeWait = 1.0f;
    float TextFadeDuration = 0.5f;
    float TextFadeWait = 1.5f;
    float RHUnlockedWait = 1.5f;

    Engine::Ref<Engine::GraphicRaycaster> ParentRaycaster;
    // The body (buttons and texts), shown after EndBGFadeWait.
    Engine::Ref<Engine::GameObject> Main;
    Engine::Ref<Engine::Image> EndBG;
    Engine::AssetRef<Engine::Sprite> SuccessBG;
    Engine::AssetRef<Engine::Sprite> VIPCrashedBG;
    Engine::AssetRef<Engine::Sprite> FailureBG;
    Engine::Ref<ScreenText> EndTitleText;
    Engine::Ref<ScreenText> InformationText;
    Engine::Ref<ScreenText> EndLine1;
    Engine::Ref<ScreenText> EndLine2;
    Engine::Ref<ScreenText> EndLine3;
    Engine::Ref<Engine::Animator> EndTick;
    Engine::AssetRef<Engine::AnimatorController> TickSuccessController;
    Engine::AssetRef<Engine::AnimatorController> TickFailController;
    Engine::Ref<Engine::Animator> Star1;
    Engine::Ref<Engine::Animator> Star2;
    Engine::Ref<Engine::Animator> Star3;
    Engine::AssetRef<Engine::AnimatorController> StarSuccessController;
    Engine::AssetRef<Engine::AnimatorController> RH_StarSuccessController;
    Engine::AssetRef<Engine::AnimatorController> StarFailController;
    Engine::AssetRef<Engine::AnimatorController> StarNullController;
    Engine::Ref<Engine::Animator> RushHourUnlocked;
    Engine::Ref<Engine::Button> PlayNextButton;
    std::vector<Engine::Ref<Engine::Graphic>> EndToFadeImages;
    // The play buttons; any may be absent. Each gets its label (the first
    // text below it) and, for the first two, the result's colour as its
    // "negativeSpace" where it has one.
    Engine::Ref<Engine::Component> playAgainLocalizedButton;
    Engine::Ref<Engine::Component> playNextLocalizedButton;
    Engine::Ref<Engine::Component> continueLocalizedButton;
    Engine::Ref<ScreenText> chaosModeUnlocked;
    Engine::Ref<Engine::GameObject> AdPanel;
    bool starMuted = false;

    static constexpr const char* CountdownToShowRateKey = "CountdownToShowRate";
    static constexpr const char* NeverShowRateKey = "NeverShowRate";
    // Successes before the first rating prompt.
    static constexpr int FirstRateCountdown = 2;
    // Seconds between two stars.
    static constexpr float StarInterval = 0.5f;
    static inline const Engine::Color SuccessButtonColor{0.49f, 0.79f, 0.588f, 1.0f};
    static inline const Engine::Color FailButtonColor{0.96f, 0.64f, 0.47f, 1.0f};

    void Reflect(Engine::Reflector& r) override;

    // Once, when the level ends.
    void ShowEndScreen(const EndGameInfo& info);
    // Stars appear on time but silently (the tutorial's end).
    void MuteStarsSound();

    void PlayAgain();
    void PlayNext();
    void OnLevelSelect();
    void OnRushHourClick();
    void AdCallback();
    void ShowLeaderboards();

    // Not supported: the level manager shows this screen through ShowEndScreen.
    void ActivateUI() override { NotImplemented("LevelEndScreen.ActivateUI"); }
    void DeactivateUI() override { NotImplemented("LevelEndScreen.DeactivateUI"); }

    // The record shown, once shown.
    const EndGameInfo* Shown() const { return _shown ? &_info : nullptr; }

private:
    void SetEndText(const EndGameInfo& info);
    void SetEndStars(const EndGameInfo& info);
    void SetAllUIToTransparent();
    void ShowStar(Engine::Ref<Engine::Animator> star, int index);
    void TextFade(Engine::Graphic* graphic);
    const Engine::AssetRef<Engine::AnimatorController>& GetCorrectTickAnimator(EndGameInfo::EndGameStatus status) const;
    const Engine::AssetRef<Engine::AnimatorController>& StarController(bool successful, bool gained) const;
    void AdvanceRateCountdown(const EndGameInfo& info);

    EndGameInfo _info;
    bool _shown = false;
};

} // namespace Korvane

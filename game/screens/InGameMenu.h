#pragma once
// The overlay pages of a level scene: the pause page, the level-end screen,
// the chaos-mode explanation page, the game-complete page shown after the
// last level, and the full-screen blur that lies behind all of them (and
// behind the goal page). The blur is an image whose material blurs what
// lies behind it; its strength ("_Size") and tint ("_Color") are tweened.

#include <memory>
#include <string>

#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"
#include "engine/render/Material.h"
#include "engine/ui/Image.h"
#include "game/screens/IGameUI.h"
#include "game/screens/ScreenText.h"
#include "helper/Singleton.h"

namespace GameHelper::UI {
class ClickOnBackPress;
}

namespace Korvane {

class EndGameInfo;
class FadeUIGroup;
class LevelEndScreen;

class InGameMenu : public GameHelper::Singleton<InGameMenu>, public IGameUI {
public:
    Engine::Ref<Engine::Transform> PauseMenuParent;
    Engine::Ref<LevelEndScreen> EndScreen;
    Engine::Ref<Engine::Image> BlurTexture;
    std::string _blurProperty = "_Size";
    float BlurValue = 3.0f;
    Engine::Color darkModeBlurColor{0.35f, 0.35f, 0.4f, 1.0f};
    float ToBlurDuration = 0.5f;
    Engine::Ref<FadeUIGroup> ChaosMode;
    Engine::Ref<FadeUIGroup> GameComplete;
    Engine::Ref<ScreenText> chaosModeExplanationTitle;
    Engine::Ref<ScreenText> chaosModeExplanationText;
    // The back key's press of a level-end screen button.
    Engine::Ref<GameHelper::UI::ClickOnBackPress> levelEndClickOnBackPress;
    bool isActive = true;

    void Awake() override;
    void Start() override;
    void Reflect(Engine::Reflector& r) override;

    // Shows (true) or hides the pause page, while a level runs.
    void TogglePauseUI(bool val);
    void ShowEndScreen(const EndGameInfo& info);
    void ActivateBlur(bool immediately);
    void DeactivateBlur(bool immediately);
    void ShowChaosPage();
    void HideChaosPage();
    void ShowGameCompletePage();
    void HideGameCompletePage();

    void ActivateUI() override;
    void DeactivateUI() override;

    // The blur's material (the image's own copy, made when the menu starts).
    const std::shared_ptr<Engine::Material>& BlurMaterial() const { return _blurMat; }
    bool PausePageShown() const;

private:
    void Toggle(bool val);
    void SetChaosTexts();
    // Every blur change replaces the one before.
    void KillBlurTweens();

    std::shared_ptr<Engine::Material> _blurMat;
};

} // namespace Korvane

#pragma once
// The page that covers a level when its scene opens: the city, the goal
// (the number of cars to bring home) and the two ways to begin, the normal
// level and its "Rush Hour" variant, which opens once the level has three
// stars. The map stands still behind it until the player starts, and a
// start costs a stamina point; without one the out-of-stamina panel opens.

#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"
#include "engine/ui/Button.h"
#include "engine/ui/GraphicRaycaster.h"
#include "game/screens/IGameUI.h"
#include "game/screens/ScreenText.h"

namespace Korvane {

class GoalScreen : public Engine::Behaviour, public IGameUI {
public:
    // Switched off when the player leaves the page for the level list.
    Engine::Ref<Engine::GraphicRaycaster> ParentRaycaster;
    Engine::Ref<ScreenText> CountryName;
    Engine::Ref<ScreenText> Goal;
    // Underline of the goal sentence, as wide as the sentence is long.
    Engine::Ref<Engine::Transform> Line;
    // Interactable exactly while the Rush Hour variant is open.
    Engine::Ref<Engine::Button> chaosModeButton;
    Engine::Ref<ScreenText> chaosButtonText;
    Engine::Ref<ScreenText> normalButtonText;
    // The rating prompt (may be absent).
    Engine::Ref<Engine::GameObject> rateScreen;
    float LineToCharRatio = 35.0f;
    // The out-of-stamina panel.
    Engine::Ref<Engine::GameObject> AdPanel;
    // The normal start button, for the tools that press it as a player
    // would (not a field of the page's own logic).
    Engine::Ref<Engine::Button> normalModeButton;

    void Awake() override;
    void Start() override;
    void Update() override;
    void Reflect(Engine::Reflector& r) override;

    void StartGame();
    void StartRushMode();
    void BackToLevelSelect();

    // Not supported: the page is shown by its scene and hides itself.
    void ActivateUI() override { NotImplemented("GoalScreen.ActivateUI"); }
    void DeactivateUI() override { NotImplemented("GoalScreen.DeactivateUI"); }

    // The goal sentence: "goal1" + " " + cars + " " + "goal2".
    static std::string GoalSentence(int carNeeded);

private:
    void ShowAdPanel();
};

} // namespace Korvane

/*
 * Opens and starts a level through its GameManager and, if there is one, its HUD. OpenGoalPage
 * comes first and PressStart undoes its hiding of the map and HUD.
 */
#include "game/level/LevelStart.h"

#include "game/level/GameManager.h"
#include "game/screens/InGameUIManager.h"
#include "game/tutorial/TutorialManager.h"

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"

namespace Korvane {

bool LevelStart::HasGoalPage() {
    const GameManager* manager = GameManager::Instance.Get();
    if (!manager) return false;
    // A TutorialManager anywhere in the manager's scene marks the tutorial.
    for (const Engine::GameObject* object : manager->gameObject().scene().AllObjects())
        if (object->GetComponent<Tutorial::TutorialManager>()) return false;
    return true;
}

bool LevelStart::OpenGoalPage() {
    GameManager* manager = GameManager::Instance.Get();
    if (!manager) return false;
    // HasGoalPage is also false without a manager, so that case is answered above; here the
    // tutorial succeeds untouched.
    if (!HasGoalPage()) return true;
    manager->ToggleInteractables(false);
    manager->GameOnGoalScreen();
    if (InGameUIManager* hud = InGameUIManager::Instance.Get()) hud->DeactivateUI();
    return true;
}

bool LevelStart::PressStart(bool chaos) {
    GameManager* manager = GameManager::Instance.Get();
    if (!manager) return false;
    if (!HasGoalPage()) return true;
    manager->ToggleInteractables(true);
    // Chaos mode has to be on before GameStarted runs.
    if (chaos) manager->ActivateChaosMode();
    manager->GameStarted();
    if (InGameUIManager* hud = InGameUIManager::Instance.Get()) hud->ActivateUI();
    return true;
}

} // namespace Korvane

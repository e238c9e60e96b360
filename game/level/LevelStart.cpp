#include "game/level/LevelStart.h"

#include "game/level/GameManager.h"
#include "game/screens/InGameUIManager.h"

namespace Korvane {

bool LevelStart::OpenGoalPage() {
    GameManager* manager = GameManager::Instance.Get();
    if (!manager) return false;
    manager->ToggleInteractables(false);
    manager->GameOnGoalScreen();
    if (InGameUIManager* hud = InGameUIManager::Instance.Get()) hud->DeactivateUI();
    return true;
}

bool LevelStart::PressStart(bool chaos) {
    GameManager* manager = GameManager::Instance.Get();
    if (!manager) return false;
    manager->ToggleInteractables(true);
    if (chaos) manager->ActivateChaosMode();
    manager->GameStarted();
    if (InGameUIManager* hud = InGameUIManager::Instance.Get()) hud->ActivateUI();
    return true;
}

} // namespace Korvane

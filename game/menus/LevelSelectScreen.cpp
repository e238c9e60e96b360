#include "game/menus/LevelSelectScreen.h"

#include "engine/core/GameObject.h"
#include "game/level/SceneLoader.h"

namespace Korvane::MainMenu {

void LevelSelectScreen::ShowUI() {
    ToShowUI = true;
    if (Instance) {
        Instance->gameObject().SetActive(true);
        Instance->Show();
    }
}

void LevelSelectScreen::HideUI() { ToShowUI = false; }

void LevelSelectScreen::SelectLevel(int buildIndex) { SelectLevelIndex = SceneLoader::FromSceneToLevel(buildIndex); }

void LevelSelectScreen::Show() {}

} // namespace Korvane::MainMenu

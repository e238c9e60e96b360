#include "game/menus/MainMenu.h"

#include "game/menus/LevelSelectScreen.h"

namespace Korvane::MainMenu {

void MainMenu::ShowUI() { LevelSelectScreen::HideUI(); }

} // namespace Korvane::MainMenu

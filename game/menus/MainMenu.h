#pragma once
// The main menu of the menu scene: title, Play, the sound switch, the back
// key (twice to quit) and a backdrop that follows the theme.

#include "helper/Singleton.h"

namespace Korvane::MainMenu {

class MainMenu : public GameHelper::Singleton<MainMenu> {
public:
    // The menu scene opens on the main menu, the level list hidden.
    static void ShowUI();
};

} // namespace Korvane::MainMenu

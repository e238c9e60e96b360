#pragma once
// The scrolling list of every level of the build, in the menu scene, shown
// over the main menu.

#include <optional>

#include "helper/Singleton.h"

namespace Korvane::MainMenu {

class LevelSelectScreen : public GameHelper::Singleton<LevelSelectScreen> {
public:
    static constexpr const char* LeveDataFolderPath = "Data/LevelData/";
    // A request from another scene to show (true) or hide the screen when
    // the menu scene starts; unset: the scene's own choice.
    static inline std::optional<bool> ToShowUI;
    // The level to centre the list on when the screen next starts; -1 none.
    static inline int SelectLevelIndex = -1;

    static void ShowUI();
    static void HideUI();
    // `buildIndex` is the build index of the level just left.
    static void SelectLevel(int buildIndex);

    void Show();
};

} // namespace Korvane::MainMenu

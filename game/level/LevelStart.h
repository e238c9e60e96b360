#pragma once
// Opening a level the way its goal page does, for the tools that play a level
// without the page (the window until the menus lead there, screenshots, the
// bot): the page hides the map and holds the level when it opens, and its
// start button shows the map again and starts the level (chaos first when
// asked). Starting through here spends no stamina: these are not the
// player's own starts. The tutorial has no goal page: it runs from the
// moment its scene wakes, and both steps leave it alone.

namespace Korvane {

class LevelStart {
public:
    // False when the scene has no level manager.
    static bool OpenGoalPage();
    static bool PressStart(bool chaos = false);
    // False for the tutorial's scene (and a scene without a level manager).
    static bool HasGoalPage();
};

} // namespace Korvane

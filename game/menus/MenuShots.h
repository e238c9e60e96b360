#pragma once
// The screens of the way into the game that no scene opens on by itself,
// for the tools that show one scene (screenshots): the level list and the
// language page (the menu scene, shown as the main menu's Play shows them),
// the consent page (the logo screen with the consent taken back, as on a
// device that never gave it) and a faded switch on its way from the level
// list into level 1.

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace Korvane::MainMenu {

class MenuShots {
public:
    struct Plan {
        // The scene of the build list to open.
        std::string scene;
        // Before the scene opens.
        std::function<void()> before;
        // After every frame, with the seconds run so far.
        std::function<void(double seconds)> afterFrame;
    };

    // "LevelList", "Languages", "Consent", "FadedSwitch"; nothing for other
    // names (they are scenes).
    static std::optional<Plan> Find(const std::string& name);
    static std::vector<std::string> Names();
};

} // namespace Korvane::MainMenu

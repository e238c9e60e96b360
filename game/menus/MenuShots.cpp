/*
 * Maps a screen's name to the scene to open and the hooks that bring the screen up. Names and Find
 * list the same four names separately, so a new screen has to be added to both.
 */
#include "game/menus/MenuShots.h"

#include <memory>

#include "engine/platform/Prefs.h"
#include "game/level/GameManager.h"
#include "game/menus/LevelSelectScreen.h"
#include "game/progress/StoredPreferences.h"

namespace Korvane::MainMenu {

namespace {
// The faded switch leaves the list once it has faded in.
constexpr double SwitchAt = 3.0;
} // namespace

std::vector<std::string> MenuShots::Names() { return {"LevelList", "Languages", "Consent", "FadedSwitch"}; }

std::optional<MenuShots::Plan> MenuShots::Find(const std::string& name) {
    const auto showList = [] { LevelSelectScreen::ShowUI(); };
    if (name == "LevelList") return Plan{"MainMenu", showList, {}};
    if (name == "Languages") {
        // Does nothing until the list exists and reports itself Visible, since the button belongs
        // to that screen.
        return Plan{"MainMenu", showList, [](double) {
                        auto* screen = LevelSelectScreen::Instance.Get();
                        if (screen && screen->Visible) screen->OnLanguagesButtonDown();
                    }};
    }
    if (name == "Consent") {
        // LogoScreen::Start stores the consent itself, so deleting the key once beforehand would
        // not last.
        return Plan{"Logo", {}, [](double) { Engine::Prefs::DeleteKey(SavedData::StoredPreferences::GDPRConsentKey); }};
    }
    if (name == "FadedSwitch") {
        // The flag is shared because copies of the std::function must agree that the load has
        // already started.
        auto started = std::make_shared<bool>(false);
        return Plan{"MainMenu", showList, [started](double seconds) {
                        if (*started || seconds < SwitchAt) return;
                        *started = true;
                        GameManager::LoadLevelAsynced(1);
                    }};
    }
    return std::nullopt;
}

} // namespace Korvane::MainMenu

// Every page of a level in the light and the dark theme and in Arabic, drawn
// by the real renderer: each page shows its own texts (none missing from the
// language files), the dark theme tints the blur, and Arabic puts the needed
// count first. With KORVANE_SCREENS_OUT set the pictures are written there.

#include <string>
#include <vector>

#include "LevelWindow.h"
#include "engine/ui/Text.h"
#include "game/screens/GoalPageStart.h"
#include "game/screens/InGameMenu.h"
#include "game/screens/InGameUIManager.h"
#include "game/stamina/PowerManager.h"

namespace ScreensTest {
namespace {

using Korvane::GameManager;

struct Look {
    const char* name;
    bool dark;
    const char* language;
};

class Gallery : public LevelWindow, public ::testing::WithParamInterface<Look> {
protected:
    // Every text shown on the screen now: none may be a missing message.
    void ExpectKnownTexts(const std::string& page) {
        for (Engine::GameObject* g : Engine::SceneManager::GetActiveScene().AllObjects())
            if (g->activeInHierarchy())
                if (const auto* t = g->GetComponent<Engine::Text>())
                    EXPECT_TRUE(t->text != "?" && t->text != "." && t->text != "-")
                        << page << ": " << g->name() << " shows '" << t->text << "'";
    }
    void Page(const std::string& page) {
        ExpectKnownTexts(page);
        Shot(page + "-" + GetParam().name);
    }
    GameManager* OpenLevel() {
        if (PowerManager::Instance) PowerManager::Instance->ChangePower(PowerManager::Instance->MaxPower);
        GameManager* manager = Open(1);
        Step();
        return manager;
    }
};

TEST_P(Gallery, EveryPageOfALevel) {
    const Look look = GetParam();
    Engine::Prefs::SetInt("DarkMode", look.dark ? 1 : 0);
    UseLanguage(look.language);

    GameManager* manager = OpenLevel();
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(manager->DarkMode(), look.dark);
    Page("goal-page");

    // Play: part of the goal reached, two diamonds lost.
    Tap("GoalPage/Card/Normal");
    Run(1.0f);
    manager->SetCurrentScore(5);
    manager->OnCarAngry();
    manager->OnCarHit();
    Run(1.0f);
    EXPECT_EQ(manager->CurrentScore(), 5);
    EXPECT_EQ(Korvane::InGameUIManager::Instance->CurrentCrossIndex(), 2);
    Page("playing");

    Tap("HUD/Pause");
    ASSERT_TRUE(manager->GamePaused());
    const Engine::Color blur = Korvane::InGameMenu::Instance->BlurMaterial()->GetColor("_Color");
    if (look.dark) EXPECT_LT(blur.r, 0.9f) << "the dark theme tints the blur";
    else EXPECT_FLOAT_EQ(blur.r, 1.0f);
    Page("paused");
    Tap("Menu/Pause/Box/Continue");

    manager->SetCurrentScore(manager->MaxPoints);
    Run(3.5f);
    Page("end-success");

    // A failure: ten diamonds, three cars home.
    manager = OpenLevel();
    Tap("GoalPage/Card/Normal");
    manager->SetCurrentScore(3);
    for (int i = 0; i < 10; ++i) manager->OnCarAngry();
    Run(3.5f);
    const std::string line1 = UI<Engine::Text>("Menu/EndScreen/Main/Line1")->text;
    const std::string needed = std::to_string(manager->MaxPoints);
    EXPECT_NE(line1.find(std::string(look.language) == "ar" ? needed + " / 3" : "3 / " + needed), std::string::npos)
        << line1;
    Page("end-failure");

    manager = OpenLevel();
    Tap("GoalPage/Card/Normal");
    manager->VIPCrashed();
    Run(3.5f);
    Page("end-vip-crash");

    Engine::Prefs::SetInt("CountdownToShowRate", 0);
    OpenLevel();
    ASSERT_TRUE(UI("RatePrompt")->activeSelf());
    Page("rate-prompt");
    Tap("RatePrompt/Box/Yellow");

    PowerManager::Instance->ChangePower(-PowerManager::Instance->currentPower);
    Tap("GoalPage/Card/Normal");
    ASSERT_TRUE(UI("GoalPage/AdPanel")->activeSelf());
    Run(0.5f);
    Page("out-of-stamina");
}

INSTANTIATE_TEST_SUITE_P(Looks, Gallery,
                         ::testing::Values(Look{"light", false, "en"}, Look{"dark", true, "en"},
                                           Look{"arabic", false, "ar"}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace ScreensTest

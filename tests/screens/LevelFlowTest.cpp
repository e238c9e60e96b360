// A level played through its screens in a real window, tapping the real
// buttons: the goal page holds the map until start, a start costs stamina,
// taps count from half a second later, pause and continue, the level-end
// screen unfolds on its timings with its sounds in order, and play again
// opens the level afresh on its goal page.

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "LevelWindow.h"
#include "engine/core/Log.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/bot/TrafficBot.h"
#include "game/screens/GoalPageStart.h"
#include "game/screens/InGameMenu.h"
#include "game/screens/InGameUIManager.h"
#include "game/screens/LevelEndScreen.h"
#include "game/stamina/PowerManager.h"
#include "game/traffic/Path.h"

namespace ScreensTest {
namespace {

using Korvane::GameManager;

// The end screen's own sound events, in the order they were called.
std::vector<std::string> EndScreenSounds(const Korvane::SoundManager& sound) {
    std::vector<std::string> out;
    for (const std::string& e : sound.EventNames())
        if (e.rfind("PlayAtLevelEnd", 0) == 0 || e == "OnEndScreen" || e.rfind("PlayStar", 0) == 0 ||
            e.rfind("PlayRHStar", 0) == 0 || e == "PlayRushHourUnlocked")
            out.push_back(e);
    return out;
}

bool AnyLaneActive() {
    for (Engine::GameObject* g : Engine::SceneManager::GetActiveScene().AllObjects())
        if (g->GetComponent<Korvane::Path>() && g->activeInHierarchy()) return true;
    return false;
}

class LevelFlow : public LevelWindow {
protected:
    // The smart bot taps the map until the level ends or `seconds` pass.
    void PlayWithBot(float seconds) {
        Korvane::Bot::TrafficBot bot(Korvane::Bot::BotPolicy::Smart, 1);
        const GameManager* manager = GameManager::Instance.Get();
        for (int f = 0; f < static_cast<int>(seconds / Frame) && manager && !manager->LastEndGameInfo(); ++f) {
            if (const auto point = bot.Decide(Input->idle())) Input->Tap(*point);
            Step();
        }
    }
};

TEST_F(LevelFlow, FromTheGoalPageThroughPlayAndPauseToTheEndScreenAndBack) {
    GameManager* manager = Open(1);
    ASSERT_NE(manager, nullptr);
    Korvane::InGameUIManager* hud = Korvane::InGameUIManager::Instance.Get();
    Korvane::InGameMenu* menu = Korvane::InGameMenu::Instance.Get();
    ASSERT_TRUE(hud && menu && Sound());
    Step();

    // The goal page: the map held, the HUD hidden, the blur at full strength.
    EXPECT_TRUE(UI("GoalPage")->activeInHierarchy());
    EXPECT_FALSE(manager->LevelActive());
    EXPECT_FALSE(manager->ProcessInput);
    EXPECT_FALSE(hud->Visible());
    EXPECT_FALSE(AnyLaneActive()) << "the map moves behind the goal page";
    EXPECT_TRUE(UI("Menu/Blur")->activeInHierarchy());
    EXPECT_FLOAT_EQ(menu->BlurMaterial()->GetFloat("_Size"), 3.0f);
    EXPECT_TRUE(Sound()->Played("OnGoalScreen"));
    const std::string needed = std::to_string(manager->MaxPoints);
    EXPECT_EQ(UI<Engine::Text>("GoalPage/Card/CountryName")->text,
              Korvane::LocalizationManager::GetMessage(manager->CurrentLevelData()->Location));
    EXPECT_EQ(UI<Engine::Text>("GoalPage/Card/Goal")->text, "Safely guide " + needed + " cars to their destination.");
    EXPECT_EQ(UI<Engine::Text>("GoalPage/Card/Normal/Label")->text, "Normal");
    EXPECT_FALSE(UI<Engine::Button>("GoalPage/Card/Rush")->interactable()) << "Rush Hour opens at three stars";
    Shot("goal-page");

    // Start: one stamina point, the map back on, taps from half a second on.
    Sound()->ClearEvents();
    Tap("GoalPage/Card/Normal");
    EXPECT_TRUE(manager->LevelActive());
    EXPECT_FALSE(UI("GoalPage")->activeSelf());
    EXPECT_TRUE(hud->Visible());
    EXPECT_TRUE(AnyLaneActive());
    EXPECT_EQ(PowerManager::Instance->currentPower, 2);
    EXPECT_EQ(Engine::Prefs::GetInt("PowerNum", -1), 2);
    EXPECT_EQ(Sound()->EventNames(), (std::vector<std::string>{"PlayUIForward", "OnLevelStart"}));
    EXPECT_FALSE(manager->ProcessInput);
    const double started = Engine::Time::timeAsDouble();
    Run(0.25f);
    const float halfway = menu->BlurMaterial()->GetFloat("_Size");
    EXPECT_GT(halfway, 0.5f) << "the blur fades out over half a second";
    EXPECT_LT(halfway, 2.5f) << "the blur fades out over half a second";
    while (!manager->ProcessInput && Engine::Time::timeAsDouble() - started < 2.0) Step();
    EXPECT_NEAR(Engine::Time::timeAsDouble() - started, 0.5 - Frame, 2.5 * Frame) << "taps count from 0.5 s on";
    Run(0.2f);
    EXPECT_FALSE(UI("Menu/Blur")->activeSelf()) << "the blur is gone once faded";

    PlayWithBot(4.0f);
    ASSERT_FALSE(manager->LastEndGameInfo());
    Shot("playing");

    // Pause, then continue, through the HUD's button and the pause page's.
    Sound()->ClearEvents();
    Tap("HUD/Pause");
    EXPECT_TRUE(manager->GamePaused());
    EXPECT_EQ(Engine::Time::timeScale(), 0.0f);
    EXPECT_TRUE(menu->PausePageShown());
    EXPECT_FALSE(hud->Visible());
    EXPECT_TRUE(UI("Menu/Blur")->activeSelf());
    EXPECT_FLOAT_EQ(menu->BlurMaterial()->GetFloat("_Size"), 3.0f) << "pausing blurs at once";
    EXPECT_EQ(Sound()->EventNames(), (std::vector<std::string>{"OnGamePause", "PlayUIForward"}));
    Shot("paused");
    Sound()->ClearEvents();
    Tap("Menu/Pause/Box/Continue");
    EXPECT_FALSE(manager->GamePaused());
    EXPECT_EQ(Engine::Time::timeScale(), 1.0f);
    EXPECT_FALSE(menu->PausePageShown());
    EXPECT_TRUE(hud->Visible());
    EXPECT_EQ(Sound()->EventNames(), (std::vector<std::string>{"PlayUIBackward", "OnGameUnPause"}));

    // Play to the end; the screen unfolds on its timings.
    PlayWithBot(120.0f);
    ASSERT_TRUE(manager->LastEndGameInfo()) << "the bot did not finish level 1";
    ASSERT_EQ(manager->LastEndGameInfo()->Status, Korvane::EndGameInfo::EndGameStatus::Success);
    EXPECT_FALSE(manager->LevelActive());
    const double end = Engine::Time::timeAsDouble();
    std::optional<double> body, titleShown, titleOpaque, stars[3];
    Engine::Animator* starAnimators[3] = {UI<Engine::Animator>("Menu/EndScreen/Main/Star1"),
                                          UI<Engine::Animator>("Menu/EndScreen/Main/Star2"),
                                          UI<Engine::Animator>("Menu/EndScreen/Main/Star3")};
    auto* title = UI<Engine::Text>("Menu/EndScreen/Main/Title");
    while (Engine::Time::timeAsDouble() - end < 3.5) {
        Step();
        const double t = Engine::Time::timeAsDouble() - end;
        if (!body && UI("Menu/EndScreen/Main")->activeSelf()) body = t;
        if (!titleShown && title->color.a > 0.0f) titleShown = t;
        if (!titleOpaque && title->color.a >= 0.999f) titleOpaque = t;
        for (int i = 0; i < 3; ++i)
            if (!stars[i] && starAnimators[i]->enabled()) stars[i] = t;
    }
    const double slack = 1.5 * Frame;
    ASSERT_TRUE(body && titleShown && titleOpaque && stars[0] && stars[1] && stars[2]);
    EXPECT_NEAR(*body, 1.0, slack);
    EXPECT_NEAR(*titleShown, 1.5, slack);
    EXPECT_NEAR(*titleOpaque, 2.0, slack);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(*stars[i], 2.0 + 0.5 * i, slack) << "star " << i + 1;
    EXPECT_EQ(EndScreenSounds(*Sound()),
              (std::vector<std::string>{"PlayAtLevelEnd(Success)", "OnEndScreen", "PlayRushHourUnlocked",
                                        "PlayStar(true)", "PlayStar(true)", "PlayStar(true)"}))
        << "the first three stars open Rush Hour; its badge comes at 1.5 s, before the stars";
    EXPECT_EQ(title->text, "Completed!");
    EXPECT_EQ(UI<Engine::Text>("Menu/EndScreen/Main/Line1")->text, "Drivers : " + needed + " / " + needed);
    EXPECT_EQ(UI<Engine::Text>("Menu/EndScreen/Main/PlayAgain/Label")->text, "Play again");
    EXPECT_TRUE(UI("Menu/EndScreen/Main/RushHour")->activeSelf()) << "three stars open Rush Hour";
    EXPECT_EQ(UI<Engine::Image>("Menu/EndScreen/Background")->sprite.path(), "sprites/ui/end_bg_success");
    // The level is over: the pause button does nothing.
    hud->OnPauseClick();
    EXPECT_EQ(Engine::Time::timeScale(), 1.0f);
    Shot("end-success");

    // Play again: the level opens afresh on its goal page.
    const int before = Engine::SceneManager::GetActiveScene().handle();
    Sound()->ClearEvents();
    Tap("Menu/EndScreen/Main/PlayAgain");
    EXPECT_TRUE(Sound()->Played("PlayUIBackward"));
    for (int i = 0; i < 600 && Engine::SceneManager::GetActiveScene().handle() == before; ++i) Step();
    ASSERT_NE(Engine::SceneManager::GetActiveScene().handle(), before) << "play again did not reload the level";
    EXPECT_EQ(Engine::SceneManager::GetActiveScene().name(), "Level1");
    Step(2);
    ASSERT_NE(Korvane::GoalPageStart::Page(), nullptr);
    EXPECT_FALSE(GameManager::Instance->LevelActive());
}

} // namespace
} // namespace ScreensTest

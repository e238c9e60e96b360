// The level manager's counting and ending of a level: stars, the result
// record, the stored result, ending exactly once, the tutorial's no-fail
// mode, pause, the start of play and the level-wide switches.

#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "services/cloud/CloudGames.h"
#include "engine/platform/Prefs.h"
#include "game/level/EndGameInfo.h"
#include "game/progress/GameSettings.h"
#include "tests/sim/GameLevelWorld.h"

using namespace GameTesting;
using Engine::LogLevel;
using Korvane::EndGameInfo;
using Korvane::GameManager;
using Korvane::SavedData::GameProgress;
using Korvane::SavedData::LevelState;
using Status = EndGameInfo::EndGameStatus;

namespace {

// Plays short levels through the level manager's public calls and checks how they are counted,
// ended and stored. A test places a manager, and a HUD where diamonds or the bar matter, runs one
// frame, reports deliveries, angry drivers or crashes, and reads the result record, the stars and
// the stored level state. The order of the reports is essential, because reaching the goal or
// losing the last diamond ends the level and later reports are ignored. The last two tests check
// the result record alone, with no runtime.
class GameManagerLevelTest : public GameLevelTest {};

// Each stored result leaves one log line with this prefix, so the number of lines stands for the
// number of times progress was saved.
int SavedLines(const Engine::Log::Capture& cap) {
    int n = 0;
    for (const auto& e : cap.Entries())
        if (e.text.rfind("<GameProgress> Saved : ", 0) == 0) ++n;
    return n;
}

TEST_F(GameManagerLevelTest, TheRunDecidesStarsStatusAndTheStoredResult) {
    struct Case {
        const char* name;
        bool chaos;
        int storedBefore; // stars already stored for the level (-1: locked)
        int delivered, angry, crashes;
        // The VIP crash is one of the crashes counted above, so the loop that reports ordinary
        // crashes leaves it out.
        bool vipCrash;
        Status status;
        int stars;
        LevelState stored;
        bool chaosUnlocked;
    };
    // Stars do not depend on the number of lost diamonds alone: two angry drivers leave two stars,
    // but one angry driver and one crash leave one. The clean chaos run lifts a stored three to
    // six, and the failed one leaves the stored four as it was. Chaos mode counts as unlocked by
    // the first clean run, not by repeating a level that already had three stars.
    const std::vector<Case> cases = {
        {"clean run", false, 0, 20, 0, 0, false, Status::Success, 3, LevelState::ThreeStar, true},
        {"clean run of a level that had three", false, 3, 20, 0, 0, false, Status::Success, 3, LevelState::ThreeStar,
         false},
        {"two angry drivers", false, 0, 20, 2, 0, false, Status::Success, 2, LevelState::TwoStar, false},
        {"one of each", false, 0, 20, 1, 1, false, Status::Success, 1, LevelState::OneStar, false},
        {"VIP crash", false, 0, 5, 0, 1, true, Status::VIPCrashed, 0, LevelState::ZeroStar, false},
        {"ten diamonds", false, 0, 7, 6, 4, false, Status::Failure, 0, LevelState::ZeroStar, false},
        {"clean chaos run", true, 3, 20, 0, 0, false, Status::Success, 3, LevelState::SixStar, false},
        {"failed chaos run", true, 4, 3, 5, 5, false, Status::Failure, 0, LevelState::FourStar, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The fixture's set-up ran once for the whole test, so each case ends that world and
        // starts a new one with an empty data folder. Ending with SetUp leaves a world for the
        // framework's own TearDown.
        TearDown();
        SetUp();
        if (c.storedBefore >= 0) {
            // The earlier stars are stored from a scene that is not a level, and level 2 is then
            // entered afresh, so the manager starts with them in place.
            Rt->CreateScene("Menu", 2);
            GameProgress::Load(5, false);
            GameProgress::SetStar(2, c.storedBefore, false);
            EnterLevel(2);
        }
        auto* hud = MakeHud();
        GameManager* manager = MakeManager(20);
        Step();
        if (c.chaos) manager->ActivateChaosMode();
        manager->GameStarted();

        // A run short of its goal delivers first; one that reaches it, last.
        const auto deliver = [&] {
            // The score is reported as a running total, not one car at a time. The loop stops as
            // soon as the level is over.
            for (int i = 1; i <= c.delivered && manager->LevelActive(); ++i) manager->SetCurrentScore(i);
        };
        // The 20th delivery ends the level, so a winning run must report its angry drivers and
        // crashes before it. In a losing run those reports end the level, so its deliveries come
        // first.
        if (c.delivered < 20) deliver();
        for (int i = 0; i < c.angry; ++i) manager->OnCarAngry();
        for (int i = 0; i < c.crashes - (c.vipCrash ? 1 : 0); ++i) manager->OnCarHit();
        if (c.vipCrash) manager->VIPCrashed();
        if (c.delivered == 20) deliver();

        ASSERT_TRUE(manager->LastEndGameInfo().has_value());
        const EndGameInfo& info = *manager->LastEndGameInfo();
        EXPECT_EQ(info.Status, c.status);
        EXPECT_EQ(manager->LastStars(), c.stars);
        EXPECT_EQ(info.TotalCarsCrossed, c.delivered);
        EXPECT_EQ(info.CarNeeded, 20);
        EXPECT_EQ(info.TotalAngryDriver, c.angry);
        // The VIP crash is kept out of the accident total and has its own flag: the VIP case has
        // one crash and expects 0 accidents.
        EXPECT_EQ(info.TotalAccident, c.vipCrash ? c.crashes - 1 : c.crashes);
        EXPECT_EQ(info.VIPCrashed, c.vipCrash);
        EXPECT_EQ(info.ChaosModeUnlocked, c.chaosUnlocked);
        EXPECT_EQ(StoredState(2), c.stored);
        EXPECT_FALSE(manager->LevelActive());
        EXPECT_FALSE(hud->Visible()) << "the HUD stays up after the end";
    }
}

TEST_F(GameManagerLevelTest, ALevelEndsOnceAndIgnoresLaterReports) {
    auto* hud = MakeHud();
    GameManager* manager = MakeManager(3);
    Step();
    manager->GameStarted();
    // The capture starts after the level has begun, so the count covers just what its ending
    // saves.
    Engine::Log::Capture cap;
    for (int i = 1; i <= 3; ++i) manager->SetCurrentScore(i);
    ASSERT_TRUE(manager->LastEndGameInfo());
    EXPECT_EQ(SavedLines(cap), 1);

    // Every kind of report that could count or end the level is sent once more. Counters,
    // diamonds, status and the number of saves must stay as they were.
    manager->OnCarAngry();
    manager->OnCarHit();
    manager->VIPCrashed();
    manager->AllDiamondCrossed();
    manager->SetCurrentScore(3);
    EXPECT_EQ(SavedLines(cap), 1) << "the level ended a second time";
    EXPECT_EQ(manager->LastEndGameInfo()->Status, Status::Success);
    EXPECT_EQ(manager->AngryCount(), 0);
    EXPECT_EQ(manager->GetAccidentCount(), 0);
    EXPECT_EQ(hud->CurrentCrossIndex(), 0) << "a diamond was crossed after the end";
    EXPECT_EQ(manager->LastStars(), 3);
}

TEST_F(GameManagerLevelTest, TheTenthLostDiamondEndsTheLevelAsAFailure) {
    auto* hud = MakeHud();
    GameManager* manager = MakeManager(20);
    Step();
    manager->GameStarted();
    // Even turns report a crash and odd ones an angry driver, five and four in all. Both kinds
    // draw on the same row of diamonds, so the next report of either kind is the tenth.
    for (int i = 0; i < 9; ++i) (i % 2 ? manager->OnCarAngry() : manager->OnCarHit());
    EXPECT_TRUE(manager->LevelActive()) << "nine diamonds ended the level";
    EXPECT_EQ(hud->CurrentCrossIndex(), 9);
    manager->OnCarAngry();
    EXPECT_FALSE(manager->LevelActive());
    ASSERT_TRUE(manager->LastEndGameInfo());
    EXPECT_EQ(manager->LastEndGameInfo()->Status, Status::Failure);
    EXPECT_EQ(manager->LastStars(), 0);
}

TEST_F(GameManagerLevelTest, ScoreIsClampedAndFillsTheBar) {
    auto* hud = MakeHud();
    GameManager* manager = MakeManager(20);
    Step();
    EXPECT_FLOAT_EQ(hud->FillAmount(), 0.0f) << "the first frame empties the bar";
    manager->SetCurrentScore(5);
    // 5 of 20 cars is a quarter of the bar. Below, -4 is held at 0, and 99 is held at 20, which
    // reaches the goal and so ends the level.
    EXPECT_FLOAT_EQ(hud->FillAmount(), 0.25f);
    manager->SetCurrentScore(-4);
    EXPECT_EQ(manager->CurrentScore(), 0);
    EXPECT_FLOAT_EQ(hud->FillAmount(), 0.0f);
    manager->SetCurrentScore(99);
    EXPECT_EQ(manager->CurrentScore(), 20);
    EXPECT_FLOAT_EQ(hud->FillAmount(), 1.0f);
    EXPECT_TRUE(manager->LastEndGameInfo());
}

TEST_F(GameManagerLevelTest, ALevelThatNeedsNoCarIsWonAtItsFirstFrame) {
    auto* hud = MakeHud();
    GameManager* manager = MakeManager(0);
    // Creating the manager must not end the level yet; the win belongs to the first frame.
    EXPECT_FALSE(manager->LastEndGameInfo());
    Step();
    ASSERT_TRUE(manager->LastEndGameInfo());
    EXPECT_EQ(manager->LastEndGameInfo()->Status, Status::Success);
    EXPECT_EQ(manager->LastStars(), 3);
    // With no cars needed, dividing the score by the goal would be 0 / 0, which is not a number.
    // The bar is expected to be full instead.
    EXPECT_FALSE(std::isnan(hud->FillAmount()));
    EXPECT_FLOAT_EQ(hud->FillAmount(), 1.0f);
    EXPECT_EQ(StoredState(2), LevelState::ThreeStar);
}

TEST_F(GameManagerLevelTest, WithoutLevelDataTheLevelNeverRunsNorStoresAResult) {
    Engine::GameObject* object = Engine::GameObject::Create("GameManager");
    // The object is already active, so the manager may log as soon as it is added and the capture
    // has to be there first.
    Engine::Log::Capture cap;
    auto* manager = object->AddComponent<GameManager>();
    // Several frames are run because a goal of 0 cars would otherwise count as reached at the
    // first one, as in the test above.
    Step(3);
    EXPECT_TRUE(HasLine(cap, LogLevel::Error, "LevelData not assigned. Cannot Run The Game!"));
    EXPECT_FALSE(manager->LevelActive());
    EXPECT_FALSE(manager->ProcessInput);
    EXPECT_FALSE(manager->LastEndGameInfo()) << "a level of 0 cars was completed";
    EXPECT_EQ(SavedLines(cap), 0);
}

TEST_F(GameManagerLevelTest, CreationLogsTheSceneAndSetsUpTheLevel) {
    // No frame is run in this test: all that follows must hold as soon as MakeManager has switched
    // the object on.
    Engine::Log::Capture cap;
    GameManager* manager = MakeManager(17);
    EXPECT_TRUE(HasLine(cap, LogLevel::Info, "Level2"));
    EXPECT_TRUE(HasLine(cap, LogLevel::Info, "Has No UsingCloud Key!"));
    EXPECT_EQ(Engine::Time::targetFrameRate(), 60);
    EXPECT_EQ(manager->MaxPoints, 17);
    EXPECT_TRUE(manager->CarsData);
    EXPECT_TRUE(manager->LevelActive());
    EXPECT_TRUE(manager->ProcessInput);
    EXPECT_TRUE(manager->CanFail());
    EXPECT_FALSE(manager->ChaosMode());
    EXPECT_EQ(GameManager::LightSourcePosition(), Engine::Vector3(-25.0f, -21.9f, 0.0f));
}

TEST_F(GameManagerLevelTest, TheTutorialCountsNothingAgainstThePlayer) {
    EnterLevel(0);
    auto* hud = MakeHud();
    // Dark mode is set before the manager wakes, so the tutorial call has something to switch off.
    // The 0 stored for it shows that the change is saved too.
    GameManager* manager = MakeManager(5, [](GameManager& m) { m.darkMode = true; });
    Step();
    manager->LevelIsTutorail();
    EXPECT_FALSE(manager->CanFail());
    EXPECT_FALSE(manager->darkMode);
    EXPECT_EQ(Engine::Prefs::GetInt("DarkMode", -1), 0);
    EXPECT_TRUE(GameProgress::LevelUnlocked(0));
    EXPECT_TRUE(GameProgress::LevelUnlocked(1));

    // Twelve of each is more than the HUD's ten diamonds, so either loop alone would end an
    // ordinary level.
    for (int i = 0; i < 12; ++i) manager->OnCarAngry();
    for (int i = 0; i < 12; ++i) manager->OnCarHit();
    manager->VIPCrashed();
    EXPECT_TRUE(manager->LevelActive());
    EXPECT_EQ(manager->AngryCount(), 0);
    EXPECT_EQ(manager->GetAccidentCount(), 0);
    EXPECT_EQ(hud->CurrentCrossIndex(), 0);

    manager->SetCurrentScore(3);
    // The reset clears the score and the bar together: 3 of 5 cars goes back to 0 and the fill to
    // empty.
    manager->ResetProgress();
    EXPECT_EQ(manager->CurrentScore(), 0);
    EXPECT_FLOAT_EQ(hud->FillAmount(), 0.0f);
}

TEST_F(GameManagerLevelTest, PauseFreezesGameTimeAndEveryReportFlipsIt) {
    auto* sound = MakeSound();
    GameManager* manager = MakeManager();
    Step();
    manager->GameOnGoalScreen();
    manager->GameStarted();
    EXPECT_FALSE(manager->ProcessInput);

    Engine::Log::Capture cap;
    manager->TogglePauseGame();
    // The logged value describes the time scale before the flip: True when a running game is about
    // to pause, False when a paused one is about to resume.
    EXPECT_TRUE(HasLine(cap, LogLevel::Info, "TimeScale > 0: True"));
    EXPECT_TRUE(HasLine(cap, LogLevel::Info, "Pausing The game"));
    EXPECT_TRUE(manager->GamePaused());
    EXPECT_EQ(Engine::Time::timeScale(), 0.0f);
    // Taps are switched on half a second after the start, measured in game time. Three seconds of
    // frames at time scale 0 must not use up that delay.
    Advance(3.0f);
    EXPECT_FALSE(manager->ProcessInput) << "the delayed start of taps ran while paused";

    // The platform's report flips the pause whatever its direction says.
    Rt->SendApplicationPause(true);
    EXPECT_TRUE(HasLine(cap, LogLevel::Info, "Toggle Game Pause"));
    EXPECT_TRUE(HasLine(cap, LogLevel::Info, "TimeScale > 0: False"));
    EXPECT_FALSE(manager->GamePaused());
    EXPECT_EQ(Engine::Time::timeScale(), 1.0f);
    // The delay continues once time runs again, and 0.6 s is enough to complete it.
    Advance(0.6f);
    EXPECT_TRUE(manager->ProcessInput);

    Rt->SendApplicationPause(false);
    EXPECT_TRUE(manager->GamePaused());
    manager->TogglePauseGame();
    EXPECT_FALSE(manager->GamePaused());

    // Other events are recorded too, so just the pause ones are kept. Two toggles and two platform
    // reports make four flips, which must alternate from pause to unpause.
    std::vector<std::string> pauses;
    for (const auto& e : sound->EventNames())
        if (e == "OnGamePause" || e == "OnGameUnPause") pauses.push_back(e);
    EXPECT_EQ(pauses, (std::vector<std::string>{"OnGamePause", "OnGameUnPause", "OnGamePause", "OnGameUnPause"}));
}

TEST_F(GameManagerLevelTest, StartingPlaysTheLevelSoundAfterTheChaosMusic) {
    auto* sound = MakeSound();
    GameManager* manager = MakeManager();
    Step();
    manager->GameOnGoalScreen();
    EXPECT_FALSE(manager->LevelActive());
    // Events recorded up to the goal page are dropped, so the comparison below covers just the
    // chaos mode and the start.
    sound->ClearEvents();
    manager->ActivateChaosMode();
    manager->GameStarted();
    EXPECT_TRUE(manager->ChaosMode());
    EXPECT_TRUE(manager->LevelActive());
    EXPECT_EQ(sound->EventNames(), (std::vector<std::string>{"OnChaosMode", "OnLevelStart"}));
    // The two checks lie on either side of the half second, at 0.45 s and 0.55 s after the start.
    Advance(0.45f);
    EXPECT_FALSE(manager->ProcessInput) << "taps count before half a second has passed";
    Advance(0.1f);
    EXPECT_TRUE(manager->ProcessInput);
}

TEST_F(GameManagerLevelTest, ThemeSoundAndColourBlindSwitchesAreStored) {
    GameManager* manager = MakeManager();
    Step();
    std::vector<bool> raised;
    // Each theme change is collected as it is raised, which lets the test check the order and,
    // later, that a refused change raises nothing.
    manager->SetDarkModeEvent.Subscribe([&raised](bool v) { raised.push_back(v); });
    manager->ToggleDarkMode(true);
    EXPECT_TRUE(manager->darkMode);
    EXPECT_EQ(Engine::Prefs::GetInt("DarkMode", -1), 1);
    manager->SetDarkMode(false, true);
    EXPECT_EQ(Engine::Prefs::GetInt("DarkMode", -1), 0);
    EXPECT_EQ(raised, (std::vector<bool>{true, false}));

    manager->SetIsDarkModeAvailable(false);
    manager->ToggleDarkMode(true);
    EXPECT_FALSE(manager->darkMode) << "a scene without themes changed theme";
    EXPECT_EQ(raised.size(), 2u);

    manager->ToggleSound(false);
    EXPECT_TRUE(Korvane::SoundManager::Muted());
    EXPECT_EQ(Engine::Prefs::GetInt("sound", -1), 0);
    manager->ToggleSound(true);
    EXPECT_FALSE(Korvane::SoundManager::Muted());
    EXPECT_EQ(Engine::Prefs::GetInt("sound", -1), 1);

    EXPECT_FALSE(manager->ColorBlindMode());
    manager->SetColorBlindMode(true);
    // Unloading drops the settings held in memory, so the next read has to come from what was
    // stored.
    Korvane::SavedData::GameSettings::Unload();
    EXPECT_TRUE(manager->ColorBlindMode()) << "the colour-blind switch was not stored";
}

TEST_F(GameManagerLevelTest, SuccessUnlocksTheAchievementsOfTheLevelsRank) {
    struct Case {
        int level;
        std::vector<std::string> unlocked;
    };
    // The ranks add up: level 5 unlocks nothing, level 6 the first achievement, level 13 the first
    // two and level 30 all five.
    const std::vector<Case> cases = {
        {5, {}},
        {6, {"beginner_levels_completed"}},
        {13, {"beginner_levels_completed", "easy_levels_completed"}},
        {30,
         {"beginner_levels_completed", "easy_levels_completed", "medium_levels_completed", "hard_levels_completed",
          "master_levels_completed"}},
    };
    const std::vector<std::string> all = {"beginner_levels_completed", "easy_levels_completed",
                                          "medium_levels_completed", "hard_levels_completed",
                                          "master_levels_completed"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        TearDown();
        SetUp();
        // The fixture's build holds four levels. It is replaced by one with levels 0 to 30, so the
        // highest case is a level of the build.
        Rt->sceneManager().SetBuildList(BuildWithLevels(31));
        Engine::CloudGames::SignIn(false);
        EnterLevel(c.level);
        GameManager* manager = MakeManager(1);
        Step();
        manager->SetCurrentScore(1);
        // Every id is checked and not just the expected ones, so an achievement unlocked too early
        // fails the test as well.
        for (const auto& id : all) {
            const bool expected = std::find(c.unlocked.begin(), c.unlocked.end(), id) != c.unlocked.end();
            EXPECT_EQ(Engine::CloudGames::IsAchievementUnlocked(id), expected) << id;
        }
    }

    // A failed level unlocks nothing.
    TearDown();
    SetUp();
    Rt->sceneManager().SetBuildList(BuildWithLevels(31));
    Engine::CloudGames::SignIn(false);
    EnterLevel(30);
    // This run needs the HUD, because losing means crossing its ten diamonds. The winning runs
    // above do without one.
    MakeHud();
    GameManager* manager = MakeManager(1);
    Step();
    for (int i = 0; i < 10; ++i) manager->OnCarHit();
    ASSERT_TRUE(manager->LastEndGameInfo());
    for (const auto& id : all) EXPECT_FALSE(Engine::CloudGames::IsAchievementUnlocked(id)) << id;
}

TEST(EndGameInfoTest, StatusFollowsTheGoalThenTheDiamondsThenTheVip) {
    struct Case {
        int crossed, needed, angry, accidents;
        bool vip;
        Status status;
    };
    // The goal is looked at first, so 20 of 20 is a success even with ten diamonds lost or a VIP
    // crash. Short of the goal, 6 + 4 lost diamonds make a failure even with a VIP crash, which
    // decides the status just when diamonds remain. A goal of 0 is met by 0 cars.
    const std::vector<Case> cases = {
        {20, 20, 0, 0, false, Status::Success}, {20, 20, 6, 4, false, Status::Success},
        {20, 20, 0, 0, true, Status::Success},  {4, 20, 6, 4, false, Status::Failure},
        {4, 20, 6, 4, true, Status::Failure},   {4, 20, 1, 0, true, Status::VIPCrashed},
        {0, 0, 0, 0, false, Status::Success},
    };
    for (const Case& c : cases) {
        const EndGameInfo info(c.crossed, c.needed, c.angry, c.accidents, c.vip, false);
        EXPECT_EQ(info.Status, c.status) << c.crossed << "/" << c.needed << " " << c.angry << "+" << c.accidents
                                         << " vip " << c.vip;
    }
}

TEST(EndGameInfoTest, CarsCrossedReadRightToLeftInArabic) {
    const EndGameInfo info(12, 20, 0, 0, false, false);
    EXPECT_EQ(info.GetCarCrossed("en"), "12 / 20");
    EXPECT_EQ(info.GetCarCrossed("zh"), "12 / 20");
    // For Arabic the two numbers change places, with the goal first in the string; the other two
    // languages keep the crossed cars first.
    EXPECT_EQ(info.GetCarCrossed("ar"), "20 / 12");
}

} // namespace

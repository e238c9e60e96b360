// The way through the game in the shipped scenes: the entry scene, the logo
// and its consent, the main menu's Play, the level list and its entries,
// the return from a level, and the back key on every screen.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/ui/Image.h"
#include "engine/ui/ScrollSnap.h"
#include "engine/ui/Text.h"
#include "game/level/GameManager.h"
#include "game/menus/LevelButton.h"
#include "game/menus/MainMenu.h"
#include "helper/ui/Toast.h"
#include "tests/menus/MenuFixture.h"

using namespace MenuTesting;
using Engine::Log;
using Engine::Prefs;
using Korvane::GameManager;
using Korvane::SceneLoader;
using Korvane::MainMenu::LevelButton;
using Korvane::MainMenu::LevelSelectScreen;
using Korvane::SavedData::GameProgress;
using Korvane::SavedData::LevelState;

namespace {

// Plays the shipped scenes from the outside: a test stores preferences or progress, opens a scene
// by index, then taps objects by path or presses the back key and steps frames until a condition
// holds or a time limit runs out. What is stored has to be in place before the scene opens,
// because the scene acts on it as it starts. The main menu and the level list share one scene, so
// the tests tell them apart by the list's visibility or by the scene's handle, not by the index.
constexpr const char* MenuPlay = "Main Menu Canvas/Main Menu/Play";
constexpr const char* ListPlay = "Level Select Canvas/Level Select/Play";
constexpr const char* ListUnlock = "Level Select Canvas/Level Select/Unlock";

// Dereferences the instance unchecked, so wait for ListVisible first. Asking again on each call
// also follows a scene reload, which a kept reference would not.
LevelSelectScreen& List() { return *LevelSelectScreen::Instance; }
// Tests the instance before the flag, so it can be polled while no list exists yet.
bool ListVisible() { return LevelSelectScreen::Instance && LevelSelectScreen::Instance->Visible; }
// The entry's index is the level number, with the tutorial at 0; the sprite's path tells how many
// stars are shown.
std::string StarsOf(int level) { return List().allButton[static_cast<size_t>(level)]->StarImageComponent->sprite.path(); }

class MenuFlowTest : public MenuTest {};

TEST_F(MenuFlowTest, AFreshInstallPassesTheLogoAndPlayOpensTheTutorial) {
    // Capturing starts before the scene opens, so messages logged on the way through the logo are
    // still there to be checked at the end.
    Log::Capture log;
    Open(0);
    ASSERT_TRUE(ReachScene(1, 1.0f)) << "the entry scene goes on at once";
    // Consent is stored at start, so the page never shows.
    Step();
    EXPECT_EQ(Prefs::GetInt("GDPRConsent", 0), 1);
    EXPECT_FALSE(Object("Logo Canvas/GDPR")->activeSelf());
    ASSERT_TRUE(ReachScene(SceneLoader::MainMenuIndex, 7.0f));
    // Without a stored key the logo logs this and stores 1 itself; the next test stores 0
    // beforehand and gets the other branch.
    EXPECT_TRUE(log.Contains("Has No UsingCloud Key!"));
    EXPECT_EQ(Prefs::GetInt("UsingCloud", 0), 1);
    Step(5);
    EXPECT_FALSE(Object("Level Select Canvas/Level Select")->activeSelf()) << "the menu opens on the main menu";

    Tap(MenuPlay);
    // The faded switch: one second for the cover, then the tutorial.
    EXPECT_EQ(Scene(), SceneLoader::MainMenuIndex);
    // With no progress stored, Play goes straight to level 0 and skips the list.
    ASSERT_TRUE(ReachScene(SceneLoader::FromLevelToScene(0), 3.0f));
    // An exact count, since a switch that activated its level twice would still reach the right
    // scene.
    EXPECT_EQ(log.Count("Activate Level"), 1);
}

TEST_F(MenuFlowTest, WithCloudOffTheLogoWaitsForNothing) {
    Prefs::SetInt("UsingCloud", 0);
    Log::Capture log;
    Open(1);
    // The limit is 0.5 seconds against 7 on a fresh install, so any wait for the cloud would fail
    // here.
    ASSERT_TRUE(ReachScene(SceneLoader::MainMenuIndex, 0.5f));
    EXPECT_TRUE(log.Contains("Has Using Clud Key: It is- False"));
    EXPECT_TRUE(log.Contains("OnCloudLoadComplete"));
}

TEST_F(MenuFlowTest, ALogoWithoutConsentHoldsTheMenuBack) {
    Prefs::SetInt("UsingCloud", 0);
    Open(1);
    // As on a device whose consent was taken back after the start.
    for (int i = 0; i < 60; ++i) {
        // The key is deleted before every single step, because consent that is found stored lets
        // the logo go on to the menu.
        Prefs::DeleteKey("GDPRConsent");
        Step();
    }
    EXPECT_EQ(Scene(), 1);
    EXPECT_TRUE(Object("Logo Canvas/GDPR")->activeSelf());
    Tap("Logo Canvas/GDPR/Panel/Accept");
    EXPECT_TRUE(ReachScene(SceneLoader::MainMenuIndex, 0.5f));

    // The consent page's link opens the privacy policy.
    Open(1);
    // The deleting stops once the page is up; the scene is checked afterwards, as the link can
    // only be tapped while the logo is still open.
    for (int i = 0; i < 3; ++i) {
        Prefs::DeleteKey("GDPRConsent");
        Step();
    }
    ASSERT_EQ(Scene(), 1);
    ASSERT_TRUE(Object("Logo Canvas/GDPR")->activeInHierarchy());
    Tap("Logo Canvas/GDPR/Panel/Privacy Link");
    // Stops the test on an empty list, as calling back() on one is undefined.
    ASSERT_FALSE(Engine::Url::Opened().empty());
    EXPECT_EQ(Engine::Url::Opened().back(), "https://korvane.example/privacy");
}

TEST_F(MenuFlowTest, AfterTheTutorialPlayOpensTheListOnTheHighestOpenLevel) {
    StoreProgress({{0, 3}, {1, 2}}); // level 2 open, no stars yet
    Open(SceneLoader::MainMenuIndex);
    Step(5);
    Tap(MenuPlay);
    ASSERT_TRUE(RunUntil(ListVisible, 4.0f));
    EXPECT_EQ(Scene(), SceneLoader::MainMenuIndex) << "Play opened the list, not a level";
    // The pairs are level and stars: levels 0 and 1 have stars, and the two on level 1 open level
    // 2, which is therefore the highest open one.
    EXPECT_EQ(List().SelectedIndex(), 2);
    EXPECT_EQ(StarsOf(0), "sprites/menus/stars_3");
    EXPECT_EQ(StarsOf(1), "sprites/menus/stars_2");
    EXPECT_EQ(StarsOf(2), "sprites/menus/stars_0");

    // The names come from the level data through the language files
    // (every run starts in Chinese).
    EXPECT_EQ(List().allButton[0]->CityName(), Korvane::LocalizationManager::GetMessage("Tutorial"));
    EXPECT_EQ(List().allButton[1]->CityName(), Korvane::LocalizationManager::GetMessage(LevelSelectScreen::GetMapName(1)));
    EXPECT_NE(LevelSelectScreen::GetMapName(1), "");

    Tap(ListPlay);
    // Nothing was scrolled, so the list's Play starts the level it opened on, level 2.
    ASSERT_TRUE(ReachScene(SceneLoader::FromLevelToScene(2), 3.0f));
}

TEST_F(MenuFlowTest, LeavingALevelForTheListCentresOnThatLevelWithItsStars) {
    StoreProgress({{0, 1}, {1, 1}, {2, 2}});
    const int level2 = SceneLoader::FromLevelToScene(2);
    Open(level2);
    Step(2);
    ASSERT_TRUE(GameManager::Instance);
    GameManager::Instance->LoadLevelSelectAsynced(true);
    ASSERT_TRUE(ReachScene(SceneLoader::MainMenuIndex, 3.0f));
    ASSERT_TRUE(RunUntil(ListVisible, 4.0f)) << "the list opens by itself";
    // Two stars on level 2 also open level 3, so the highest open level would give 3 here; 2 shows
    // that the list centres on the level just left.
    EXPECT_EQ(List().SelectedIndex(), 2);
    EXPECT_EQ(StarsOf(2), "sprites/menus/stars_2");
    EXPECT_EQ(List().allButton[3]->CurrentLevelState(), LevelState::ZeroStar) << "a star opened the next level";
}

TEST_F(MenuFlowTest, TheBackKeyLeavesTheListThenQuitsFromTheMenuOnTheSecondPress) {
    StoreProgress({{0, 1}});
    // Asked for before the scene opens, this makes the list come up without a tap on Play.
    LevelSelectScreen::ShowUI();
    Open(SceneLoader::MainMenuIndex);
    Back(); // still fading in: nothing happens
    EXPECT_FALSE(GameHelper::ScreenFader::IsFading());
    ASSERT_TRUE(RunUntil(ListVisible, 4.0f));
    Back();
    EXPECT_TRUE(GameHelper::ScreenFader::IsFading()) << "the list leaves for the main menu";
    // The list and the main menu have the same scene index, so only a changed handle shows that
    // the scene was loaded again.
    const int listScene = Engine::SceneManager::GetActiveScene().handle();
    ASSERT_TRUE(RunUntil([&] { return Engine::SceneManager::GetActiveScene().handle() != listScene; }, 3.0f));
    // Gives the fade time to end, since a back press during it does nothing and the presses below
    // would be lost.
    Step(40);
    EXPECT_FALSE(Object("Level Select Canvas/Level Select")->activeSelf());

    auto& menu = *Korvane::MainMenu::MainMenu::Instance;
    auto* toast = GameHelper::UI::Toast::Instance.Get();
    ASSERT_NE(toast, nullptr);
    EXPECT_FALSE(toast->gameObject().activeSelf());
    Back();
    EXPECT_TRUE(menu.ExitPending());
    EXPECT_TRUE(toast->gameObject().activeSelf());
    EXPECT_EQ(toast->_text->text, Korvane::LocalizationManager::GetMessage("EXIT_TOAST"));
    EXPECT_FALSE(Rt->quitRequested());
    // Past the notice's time a press shows the notice again.
    Step(static_cast<int>((toast->Wait + toast->FadeDuration) / Frame) + 5);
    // The first press has expired, so quitting takes two presses again: the next one only brings
    // the notice back, and the one after it quits.
    EXPECT_FALSE(menu.ExitPending());
    Back();
    EXPECT_FALSE(Rt->quitRequested());
    Back();
    EXPECT_TRUE(Rt->quitRequested());
}

TEST_F(MenuFlowTest, ALockedLevelOffersUnlockAndARewardOpensIt) {
    StoreProgress({{0, 1}});
    LevelSelectScreen::ShowUI();
    Open(SceneLoader::MainMenuIndex);
    ASSERT_TRUE(RunUntil(ListVisible, 4.0f));
    // One star on level 0 opens level 1 and no more, so level 2 is the first locked entry.
    ASSERT_EQ(List().SelectedIndex(), 1);
    auto& entry = *List().allButton[2];
    EXPECT_TRUE(entry.locked);
    EXPECT_TRUE(entry.LockedImageComponent->gameObject().activeSelf());
    EXPECT_FALSE(entry.StarImageComponent->gameObject().activeSelf());

    List().ScrollObject->GoToScreen(2);
    Step(2);
    EXPECT_FALSE(Object(ListPlay)->activeSelf());
    EXPECT_TRUE(Object(ListUnlock)->activeSelf());

    // Playing a locked level is refused; the reward opens it.
    List().PlayButtonDown();
    // A switch of scene is not immediate, so checking the scene right after the call would pass
    // even if the level had started loading.
    Step(90);
    EXPECT_EQ(Scene(), SceneLoader::MainMenuIndex);
    Tap(ListUnlock);
    EXPECT_TRUE(GameProgress::LevelUnlocked(2));
    // The same entry object is updated in place, with no reload of the scene, so the reference
    // taken above still holds.
    EXPECT_FALSE(entry.locked);
    EXPECT_TRUE(Object(ListPlay)->activeSelf());
    EXPECT_FALSE(Object(ListUnlock)->activeSelf());
}

TEST_F(MenuFlowTest, DullEntriesOfLockedLevelsAreSeeThrough) {
    StoreProgress({{0, 1}});
    LevelSelectScreen::ShowUI();
    Open(SceneLoader::MainMenuIndex);
    ASSERT_TRUE(RunUntil(ListVisible, 4.0f));
    // The tints change over a number of frames, so the colours are read only after they have
    // settled.
    Step(70);
    const auto& open = *List().allButton[0];
    const auto& locked = *List().allButton[2];
    // A locked entry takes its alpha from lockedOpacity but its colour from the dull tint, while
    // an open entry that is not selected takes both from the dull tint.
    EXPECT_NEAR(locked.CityNameText->color.a, List().lockedOpacity, 0.01f);
    EXPECT_NEAR(locked.CityNameText->color.r, List().DullLevelButton.r, 0.01f);
    EXPECT_NEAR(open.CityNameText->color.a, List().DullLevelButton.a, 0.01f) << "level 0 is not the selected one";
    // Level 1 is the highest open level and so the selected one, which gets the bright tint.
    EXPECT_NEAR(List().allButton[1]->CityNameText->color.r, List().BrightLevelButton.r, 0.01f);
}

} // namespace

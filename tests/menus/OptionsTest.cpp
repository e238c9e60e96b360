// The option buttons of the level list and the language page: pictures,
// tints, stored switches and haptics, the buttons hidden at start, and a
// language change that rebuilds the scene's texts.

#include <string>

#include <gtest/gtest.h>

#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/ScrollSnap.h"
#include "engine/ui/Text.h"
#include "game/level/GameManager.h"
#include "game/menus/LanguageButton.h"
#include "game/menus/LevelButton.h"
#include "game/sound/SoundManager.h"
#include "helper/sound/SoundManager.h"
#include "tests/menus/MenuFixture.h"

using namespace MenuTesting;
using Engine::Prefs;
using Korvane::GameManager;
using Korvane::LocalizationManager;
using Korvane::SoundManager;
using Korvane::MainMenu::LevelSelectScreen;

namespace {

// Opens the level list once per test and works its option buttons, checking after each tap that
// the picture, the live setting and the stored preference agree. The set-up stores progress and
// asks for the list before it opens the scene, then waits for the tints, so every test starts from
// a settled list. Sound and vibration are reached through static calls and outlive a scene, so the
// tear-down switches both back off their changed states. Tests that change the language through
// the page also reload the scene, after which objects have to be looked up again.
class OptionsTest : public MenuTest {
protected:
    void SetUp() override {
        MenuTest::SetUp();
        StoreProgress({{0, 1}});
        LevelSelectScreen::ShowUI();
        Open(Korvane::SceneLoader::MainMenuIndex);
        // A fatal failure here makes gtest skip the test body, so no test dereferences a list that
        // never came up.
        ASSERT_TRUE(RunUntil([] { return LevelSelectScreen::Instance && LevelSelectScreen::Instance->Visible; }, 4.0f));
        Step(70); // the tints have settled
    }
    void TearDown() override {
        SoundManager::SetMuted(false);
        GameHelper::Sound::SoundManager::Instance()->SetVibrate(false);
        MenuTest::TearDown();
    }
    static LevelSelectScreen& List() { return *LevelSelectScreen::Instance; }
    // Expects the picture on the button's own object and dereferences it unchecked.
    static Engine::Image& ImageOf(const Engine::Ref<Engine::Button>& b) { return *b->GetComponent<Engine::Image>(); }
    static constexpr const char* Options = "Level Select Canvas/Level Select/Options/";
};

TEST_F(OptionsTest, SoundAndVibrationShowTheirStateStoreItAndPulseOnlyWhenVibrationIsOn) {
    auto& sound = ImageOf(List().SoundButton);
    EXPECT_EQ(sound.sprite.path(), "sprites/menus/sound_on");
    Tap(std::string(Options) + "Sound");
    // The picture's tint fades over several frames; the vibration and theme pictures below are
    // checked without any step.
    Step(70);
    EXPECT_TRUE(SoundManager::Muted());
    EXPECT_EQ(sound.sprite.path(), "sprites/menus/sound_off");
    EXPECT_NEAR(sound.color.a, 0.5f, 0.02f);
    EXPECT_NEAR(sound.color.r, 0.0f, 0.02f);
    // Reading the preferences afresh shows that the value was really stored and not just held in
    // memory.
    Prefs::Reload();
    // The key holds whether sound is on, the reverse of Muted, so muting stores 0. The default of
    // -1 keeps a missing key from passing as 0.
    EXPECT_EQ(Prefs::GetInt("sound", -1), 0);

    // Vibration starts off: switching it on gives one selection pulse,
    // switching it off none.
    auto& vibrate = ImageOf(List().VibrateButton);
    EXPECT_EQ(vibrate.sprite.path(), "sprites/menus/vibrate_off");
    // Drops earlier requests, so that the list compared below holds only what this tap caused.
    Engine::Haptics::ClearRequested();
    Tap(std::string(Options) + "Vibrate");
    EXPECT_EQ(vibrate.sprite.path(), "sprites/menus/vibrate_on");
    EXPECT_EQ(Prefs::GetInt("vibrate", -1), 1);
    EXPECT_EQ(Engine::Haptics::Requested(), std::vector<Engine::Haptics::Kind>{Engine::Haptics::Kind::Selection});
    Engine::Haptics::ClearRequested();
    Tap(std::string(Options) + "Vibrate");
    EXPECT_EQ(Prefs::GetInt("vibrate", -1), 0);
    EXPECT_TRUE(Engine::Haptics::Requested().empty());
}

TEST_F(OptionsTest, TheThemeButtonTogglesAndStoresTheTheme) {
    auto& dark = ImageOf(List().DarkButton);
    EXPECT_EQ(dark.sprite.path(), "sprites/menus/dark_off");
    Tap(std::string(Options) + "Dark");
    EXPECT_TRUE(List().darkMode);
    // The list and the game manager each hold a flag of their own, and one tap has to change both.
    EXPECT_TRUE(GameManager::Instance->darkMode);
    EXPECT_EQ(Prefs::GetInt("DarkMode", -1), 1);
    EXPECT_EQ(dark.sprite.path(), "sprites/menus/dark_on");
    Tap(std::string(Options) + "Dark");
    EXPECT_FALSE(List().darkMode);
    EXPECT_EQ(Prefs::GetInt("DarkMode", -1), 0);
    EXPECT_EQ(dark.sprite.path(), "sprites/menus/dark_off");
}

TEST_F(OptionsTest, CloudLeaderboardsAndLanguagesStartHidden) {
    // Reads each button's own switch, so a hidden parent could not make this pass.
    EXPECT_FALSE(List().CloudButton->gameObject().activeSelf());
    EXPECT_FALSE(List().LeaderboardsButton->gameObject().activeSelf());
    EXPECT_FALSE(List().LanguagesButton->gameObject().activeSelf());
    EXPECT_TRUE(List().SoundButton->gameObject().activeSelf());
}

TEST_F(OptionsTest, TheLanguagePageOpensOnTheCurrentLanguageAndSavingReloadsTheTexts) {
    // The languages button starts hidden, so its handler is called directly.
    List().OnLanguagesButtonDown();
    Step(2);
    ASSERT_TRUE(List().LanguagesMenu->activeSelf());
    const int zh = 2; // every run starts in Chinese
    EXPECT_EQ(LevelSelectScreen::LastSelectLanguageIndex, zh);
    EXPECT_EQ(List().LanguagesScrollObject->SelectedIndex(), zh);
    // One entry per language, named in its own language.
    ASSERT_EQ(List().LanguagesScrollObject->elementCount(), 17);
    EXPECT_EQ(List().LanguageEntries()[0]->LanguageName(), "English");
    EXPECT_EQ(List().LanguageEntries()[16]->LanguageName(), "عربى");

    // Opening it again changes nothing.
    List().LanguagesScrollObject->GoToScreen(5);
    List().OnLanguagesButtonDown();
    // Had the second call centred the page again, the index would be back at 2 and Save would
    // store Chinese instead of French.
    EXPECT_EQ(List().LanguagesScrollObject->SelectedIndex(), 5);

    // Taken before the tap, because the reloaded scene has the same index and differs only in its
    // handle.
    const int scene = Engine::SceneManager::GetActiveScene().handle();
    Tap("Level Select Canvas/Level Select/Languages/Panel/Save");
    EXPECT_EQ(LocalizationManager::userLanguage, "fr");
    EXPECT_EQ(Prefs::GetString("Language"), "fr");
    ASSERT_TRUE(RunUntil([&] { return Engine::SceneManager::GetActiveScene().handle() != scene; }, 1.0f));
    Step(3);
    // Looked up after the reload, as the label of the earlier scene went with it.
    const auto* play = Object("Main Menu Canvas/Main Menu/Play/Label")->GetComponent<Engine::Text>();
    EXPECT_EQ(play->text, LocalizationManager::GetMessage("PLAY"));
    // The comparison above would also hold if GetMessage itself answered "?", so that case is
    // ruled out separately.
    EXPECT_NE(play->text, "?");
}

TEST_F(OptionsTest, PickingALanguageForTheRunWorksLikeThePage) {
    EXPECT_TRUE(LevelSelectScreen::PickLanguage("de"));
    EXPECT_EQ(LocalizationManager::userLanguage, "de");
    EXPECT_EQ(Prefs::GetString("Language"), "de");
    // An unknown code is refused and leaves the language picked before in place.
    EXPECT_FALSE(LevelSelectScreen::PickLanguage("xx"));
    EXPECT_EQ(LocalizationManager::userLanguage, "de");
}

} // namespace

// The in-level screens one behaviour at a time, on a shipped level in a
// real window: the level-end screen of each result, the goal page's Rush
// Hour and stamina rules with the out-of-stamina panel, the rate prompt and
// its countdown, the back key, the toast.

#include <array>
#include <cstdio>
#include <string>
#include <vector>

#include <sys/wait.h>

#include "LevelWindow.h"
#include "engine/core/Log.h"
#include "engine/ui/Button.h"
#include "engine/ui/GraphicRaycaster.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/level/EndGameInfo.h"
#include "game/menus/ScreenRateScript.h"
#include "game/screens/GoalPageStart.h"
#include "game/screens/GoalScreen.h"
#include "game/screens/InGameMenu.h"
#include "game/screens/InGameUIManager.h"
#include "game/screens/LevelEndScreen.h"
#include "game/stamina/PowerManager.h"
#include "helper/ui/Toast.h"

namespace ScreensTest {
namespace {

using Korvane::EndGameInfo;
using Korvane::GameManager;
using Status = EndGameInfo::EndGameStatus;

// Returns a placeholder naming the path when the object or its Text is absent, so a failed
// comparison prints which element was missing and no null pointer is read.
std::string TextOf(const std::string& path) {
    const auto* t = LevelWindow::UI<Engine::Text>(path);
    return t ? t->text : "<missing " + path + ">";
}

std::string ControllerOf(const std::string& path) {
    const auto* a = LevelWindow::UI<Engine::Animator>(path);
    const auto c = a ? a->runtimeAnimatorController() : nullptr;
    return c ? c->name() : "<none>";
}

class Screens : public LevelWindow {
protected:
    // Goes through the real goal page, so the start can be refused: with no stamina the
    // out-of-stamina panel opens instead, and Rush Hour needs three stars on the level beforehand.
    // Either way LevelActive stays false and the expectation here fails, but the manager is still
    // returned, so the caller goes on.
    GameManager* OpenAndStart(int level, bool rush = false) {
        GameManager* manager = Open(level);
        Tap(rush ? "GoalPage/Card/Rush" : "GoalPage/Card/Normal");
        EXPECT_TRUE(manager && manager->LevelActive());
        return manager;
    }
};

// ---- The level-end screen -----------------------------------------------------

TEST_F(Screens, TheEndScreenShowsEachResult) {
    // One way to end level 1 and what the end screen shows for it. The first fields drive the
    // level, and those from status on are expectations.
    struct Case {
        const char* name;
        // Starts through the Rush Hour button, which needs the stars written at the top of the
        // loop.
        bool chaos;
        // How often OnCarAngry and OnCarHit are called. Each call costs one diamond, so 6 and 4
        // make the ten that fail a level.
        int angry, accidents;
        bool vip;
        Status status;
        const char* background;
        const char* title;
        const char* stars[3]; // controllers; empty: the star stays hidden
        // N stands for the level's MaxPoints, filled in when the line is compared, so the table
        // does not depend on the level's data. The VIP case does not use this field.
        const char* line1;
        bool nextInteractable;
        const char* starSound;
    };
    // The order matters, because the cases share one data folder and progress carries over: the
    // two lost results must run before the first success, which opens level 2 for itself and for
    // the Rush Hour case after it.
    const std::vector<Case> cases = {
        // Level 2 is still locked for the first two: play next stays off.
        {"failure", false, 6, 4, false, Status::Failure, "sprites/ui/end_bg_failure", "Failed!",
         {"StarFail", "StarNull", "StarNull"}, "Drivers : 3 / N", false, "PlayStar(false)"},
        {"vip-crash", false, 0, 0, true, Status::VIPCrashed, "sprites/ui/end_bg_vip", "VIP Crashed!",
         {"", "", ""}, "", false, ""},
        {"success-one-angry", false, 1, 0, false, Status::Success, "sprites/ui/end_bg_success", "Completed!",
         {"StarSuccess", "StarFail", "StarSuccess"}, "Drivers : N / N", true, "PlayStar(false)"},
        {"rush-hour-success", true, 0, 0, false, Status::Success, "sprites/ui/end_bg_success", "Rush Hour Completed!",
         {"StarRushHourSuccess", "StarRushHourSuccess", "StarRushHourSuccess"}, "Drivers : N / N", true,
         "PlayRHStar(true)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The success before this case fails one star, so playing alone has not opened Rush Hour.
        // Three stars are written before the level opens, so that its goal page finds them.
        if (c.chaos) {
            GameManager::LoadData(false);
            Korvane::SavedData::GameProgress::SetStar(1, 3, false);
        }
        // Every start costs a point.
        if (PowerManager::Instance) PowerManager::Instance->ChangePower(PowerManager::Instance->MaxPower);
        GameManager* manager = OpenAndStart(1, c.chaos);
        ASSERT_NE(manager, nullptr);
        ASSERT_EQ(manager->ChaosMode(), c.chaos);
        // The score goes in before the losses: the tenth lost diamond ends the level, and the
        // result must already hold the three cars that Line1 reports.
        if (c.status == Status::Failure) manager->SetCurrentScore(3);
        for (int i = 0; i < c.angry; ++i) manager->OnCarAngry();
        for (int i = 0; i < c.accidents; ++i) manager->OnCarHit();
        if (c.vip) manager->VIPCrashed();
        // Reaching MaxPoints ends the level as a success, so this comes after the angry car. That
        // loss then counts in the result and fails the second star.
        if (c.status == Status::Success) manager->SetCurrentScore(manager->MaxPoints);
        // No frame has run since the calls above: the result exists as soon as the level ends, and
        // only the screen takes time to unfold.
        ASSERT_TRUE(manager->LastEndGameInfo());
        ASSERT_EQ(manager->LastEndGameInfo()->Status, c.status);
        // Long enough for the whole sequence: the body comes at 1.0 s, the title is opaque at 2.0
        // s, and the stars follow at 2.0, 2.5 and 3.0 s.
        Run(3.5f);

        EXPECT_EQ(UI<Engine::Image>("Menu/EndScreen/Background")->sprite.path(), c.background);
        // A VIP crash has its own background and title but shares the failure tick.
        EXPECT_EQ(ControllerOf("Menu/EndScreen/Tick"), c.status == Status::Success ? "EndTickSuccess" : "EndTickFail");
        EXPECT_EQ(TextOf("Menu/EndScreen/Main/Title"), c.title);
        EXPECT_FLOAT_EQ(UI<Engine::Text>("Menu/EndScreen/Main/Title")->color.a, 1.0f);
        const char* stars[3] = {"Menu/EndScreen/Main/Star1", "Menu/EndScreen/Main/Star2", "Menu/EndScreen/Main/Star3"};
        for (int i = 0; i < 3; ++i) {
            const bool shown = *c.stars[i] != '\0';
            // An enabled animator is the sign that a star has come on. The controller is compared
            // only for such stars, so a hidden one may hold any.
            EXPECT_EQ(UI<Engine::Animator>(stars[i])->enabled(), shown) << "star " << i + 1;
            if (shown) {
                EXPECT_EQ(ControllerOf(stars[i]), c.stars[i]) << "star " << i + 1;
            }
        }
        if (c.vip) {
            // The VIP line instead of the counts, which stay unseen.
            EXPECT_FLOAT_EQ(UI<Engine::Text>("Menu/EndScreen/Main/Line1")->color.a, 0.0f);
            EXPECT_FALSE(Sound()->Played("PlayStar"));
        } else {
            // With 20 points needed, "Drivers : 3 / N" becomes "Drivers : 3 / 20", and "N / N"
            // takes two rounds. The loop ends because digits never bring in a new N.
            std::string line1 = c.line1;
            for (auto at = line1.find('N'); at != std::string::npos; at = line1.find('N'))
                line1.replace(at, 1, std::to_string(manager->MaxPoints));
            EXPECT_EQ(TextOf("Menu/EndScreen/Main/Line1"), line1);
            EXPECT_FLOAT_EQ(UI<Engine::Text>("Menu/EndScreen/Main/Line1")->color.a, 1.0f);
            EXPECT_TRUE(Sound()->Played(c.starSound));
        }
        EXPECT_EQ(UI<Engine::Button>("Menu/EndScreen/Main/PlayNext")->interactable(), c.nextInteractable);
        Shot(std::string("end-") + c.name);
    }
}

TEST_F(Screens, TheCountLineReadsNeededFirstInArabic) {
    // 12 cars home of 20 needed. The same object is asked in both languages below, so the call
    // without an argument must follow the language set at that moment, not the one at
    // construction.
    const EndGameInfo info(12, 20, 0, 0, false, false);
    EXPECT_EQ(info.GetCarCrossed("en"), "12 / 20");
    EXPECT_EQ(info.GetCarCrossed("ar"), "20 / 12");
    UseLanguage("ar");
    EXPECT_EQ(info.GetCarCrossed(), "20 / 12");
    UseLanguage("en");
    EXPECT_EQ(info.GetCarCrossed(), "12 / 20");
}

TEST_F(Screens, WonLevelsCountDownToTheRatePromptWhichOpensOnTheNextGoalPage) {
    GameManager* manager = OpenAndStart(1);
    // The end screen is driven directly with made-up results, so six endings can be shown without
    // playing six levels.
    Korvane::LevelEndScreen* end = Korvane::InGameMenu::Instance->EndScreen.Get();
    ASSERT_NE(end, nullptr);
    const int needed = manager->MaxPoints;
    const EndGameInfo won(needed, needed, 0, 0, false, false), lost(3, needed, 10, 0, false, false);
    std::vector<int> seen;
    // The first loss leaves the key unset, which reads as the default -1. The first win sets 2,
    // the next two bring it to 1 and 0, a loss changes nothing, and a further win stays at 0
    // instead of going below.
    for (const EndGameInfo* info : {&lost, &won, &won, &won, &lost, &won}) {
        end->ShowEndScreen(*info);
        seen.push_back(Engine::Prefs::GetInt("CountdownToShowRate", -1));
    }
    EXPECT_EQ(seen, (std::vector<int>{-1, 2, 1, 0, 0, 0}));

    // At 0 the next goal page opens the prompt; "later" puts it off for five
    // wins, "rate now" opens the store page and stops it for good.
    Open(1);
    ASSERT_TRUE(UI("RatePrompt")->activeSelf());
    EXPECT_EQ(TextOf("RatePrompt/Box/Question"), "Thank you for playing.\n Please take a moment to rate the game.");
    EXPECT_EQ(TextOf("RatePrompt/Box/Green/Label"), "Rate now");
    Shot("rate-prompt");
    Tap("RatePrompt/Box/Yellow");
    EXPECT_FALSE(UI("RatePrompt")->activeSelf());
    EXPECT_EQ(Engine::Prefs::GetInt("CountdownToShowRate", -1), 5);
    // Stands in for the five wins that "later" asks for.
    Engine::Prefs::SetInt("CountdownToShowRate", 0);
    Open(1);
    ASSERT_TRUE(UI("RatePrompt")->activeSelf());
    Tap("RatePrompt/Box/Green");
    EXPECT_TRUE(Engine::Prefs::HasKey("NeverShowRate"));
    // The opener installed in SetUp records the address and reports success, so no store page is
    // opened by the test.
    EXPECT_EQ(Links, (std::vector<std::string>{"market://details?id=com.korvane.traffic"}));
    Open(1);
    EXPECT_FALSE(UI("RatePrompt")->activeSelf());
    // Fetched again because Open has loaded a new scene since, and the earlier pointer belongs to
    // the old one.
    end = Korvane::InGameMenu::Instance->EndScreen.Get();
    end->ShowEndScreen(won);
    EXPECT_EQ(Engine::Prefs::GetInt("CountdownToShowRate", -1), 0) << "the countdown stops with NeverShowRate";
}

// These results fit one rule: the first line is the text before the first full stop, the second is
// the text after the last, and each gets a full stop added. Anything between is dropped, the space
// after a stop is kept, and a text without a stop appears twice.
TEST(RateQuestion, IsShownOnTwoLinesEachEndingInAFullStop) {
    using Korvane::MainMenu::ScreenRateScript;
    EXPECT_EQ(ScreenRateScript::TwoLineQuestion("A. B"), "A.\n B.");
    EXPECT_EQ(ScreenRateScript::TwoLineQuestion("A. B."), "A.\n.");
    EXPECT_EQ(ScreenRateScript::TwoLineQuestion("A. mid. B"), "A.\n B.");
    EXPECT_EQ(ScreenRateScript::TwoLineQuestion("No stop"), "No stop.\nNo stop.");
}

// ---- Stamina and Rush Hour on the goal page ------------------------------------

int RunKorvane(const std::string& args, std::string& output) {
    // The quotes keep a binary path with spaces in one piece, and stderr is joined to stdout so
    // that a failed run's messages reach the test output.
    const std::string command = std::string("'") + KORVANE_BINARY + "' " + args + " 2>&1";
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return -1;
    std::array<char, 512> buffer{};
    while (fgets(buffer.data(), buffer.size(), pipe)) output += buffer.data();
    // Called once the output has been read to its end. The result is a wait status, not an exit
    // code, so it is unpacked below; a program ended by a signal gives -1, the same as a pipe that
    // did not open.
    const int status = ::pclose(pipe);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST_F(Screens, WithoutStaminaTheGoalPageOffersAVideoForThreePoints) {
    // Written before the level opens, so that the goal page starts with no points.
    Engine::Prefs::SetInt("PowerNum", 0);
    GameManager* manager = Open(1);
    // Must exist before the tap, since the line looked for is logged while the tap is handled.
    Engine::Log::Capture log;
    Tap("GoalPage/Card/Normal");
    EXPECT_FALSE(manager->LevelActive());
    EXPECT_TRUE(UI("GoalPage")->activeSelf()) << "the goal page stays";
    EXPECT_TRUE(UI("GoalPage/AdPanel")->activeSelf());
    // The logged text is Chinese for "show the ad panel".
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Error, "显示广告面板"));
    Step();
    EXPECT_EQ(TextOf("GoalPage/AdPanel/Box/Points/Count"), "0");
    // Only the length is checked, as in "04:59", because the time left keeps changing.
    EXPECT_EQ(TextOf("GoalPage/AdPanel/Box/Time").size(), 5u) << "the countdown mm:ss is shown";
    Shot("out-of-stamina");

    // The no-ads back end pays the reward at once.
    Tap("GoalPage/AdPanel/Box/Watch");
    EXPECT_EQ(PowerManager::Instance->currentPower, 3);
    EXPECT_EQ(TextOf("GoalPage/AdPanel/Box/Points/Count"), "3");
    Tap("GoalPage/AdPanel/Box/Close");
    EXPECT_FALSE(UI("GoalPage/AdPanel")->activeSelf());
    Tap("GoalPage/Card/Normal");
    EXPECT_TRUE(manager->LevelActive());
    EXPECT_EQ(PowerManager::Instance->currentPower, 2);
    // The report below runs in a separate process and sees only what is on disk, so the spent
    // point has to be saved first.
    ASSERT_TRUE(Engine::Prefs::Save());

    // What the player spent is what the progress report shows.
    std::string out;
    EXPECT_EQ(RunKorvane("--data-dir '" + Data.string() + "' progress", out), 0) << out;
    EXPECT_NE(out.find("Stamina points: 2"), std::string::npos) << out;
}

TEST_F(Screens, RushHourOpensAtThreeStarsAndCostsOnePoint) {
    // Two stars: the button explains the variant and spends nothing.
    GameManager::LoadData(false);
    Korvane::SavedData::GameProgress::SetStar(1, 2, false);
    GameManager* manager = Open(1);
    EXPECT_FALSE(UI<Engine::Button>("GoalPage/Card/Rush")->interactable());
    Korvane::GoalScreen* page = Korvane::GoalPageStart::Page();
    ASSERT_NE(page, nullptr);
    // Called directly, because the button is not interactable with two stars and a tap would not
    // get this far.
    page->StartRushMode();
    EXPECT_TRUE(UI("Menu/ChaosPage")->activeSelf());
    EXPECT_EQ(TextOf("Menu/ChaosPage/Box/Title"), "Rush Hour");
    EXPECT_FALSE(manager->LevelActive());
    // Three is the count a fresh data folder starts with, so nothing was spent.
    EXPECT_EQ(PowerManager::Instance ? PowerManager::Instance->currentPower : 3, 3);
    Run(1.0f);
    Tap("Menu/ChaosPage/Box/Close");
    Run(1.1f);
    EXPECT_FALSE(UI("Menu/ChaosPage")->activeSelf()) << "the page closes over 1.01 s";

    // Three stars: Rush Hour starts and costs exactly one point.
    Korvane::SavedData::GameProgress::SetStar(1, 3, false);
    manager = Open(1);
    ASSERT_TRUE(UI<Engine::Button>("GoalPage/Card/Rush")->interactable());
    Sound()->ClearEvents();
    Tap("GoalPage/Card/Rush");
    EXPECT_TRUE(manager->LevelActive());
    EXPECT_TRUE(manager->ChaosMode());
    EXPECT_EQ(PowerManager::Instance->currentPower, 2);
    // The last two events are the pair a normal start makes on its own. Rush Hour puts its own
    // click and OnChaosMode before them.
    EXPECT_EQ(Sound()->EventNames(),
              (std::vector<std::string>{"PlayUIForward", "OnChaosMode", "PlayUIForward", "OnLevelStart"}));
}

// ---- The back key and the toast -------------------------------------------------

TEST_F(Screens, TheBackKeyPausesResumesAndLeavesAsTheButtonsDo) {
    GameManager* manager = OpenAndStart(1);
    // Past the first half second after a start, during which ProcessInput is still off.
    Run(0.6f);
    Input->PressKey(Engine::KeyCode::Escape);
    // The second frame matters: the pause page is open by then, and a second answer to the same
    // press would show.
    Step(2);
    EXPECT_TRUE(manager->GamePaused()) << "one press pauses, and the pause page it opens does not answer it";

    // A platform pause report while the pause page is open resumes the game.
    Rt->SendApplicationPause(true);
    EXPECT_FALSE(manager->GamePaused());

    // On the end screen the back key leaves for the level list, except while
    // the Rush Hour page is open above it.
    manager->SetCurrentScore(manager->MaxPoints);
    // The body of the end screen appears after 1.0 s, so it is up by now.
    Run(1.2f);
    // The handle tells one loaded scene from another, so a change means that the level has been
    // left.
    const int before = Engine::SceneManager::GetActiveScene().handle();
    // Held as a Ref because the object may be destroyed with its scene before the last check. An
    // enabled raycaster means the end screen still takes taps, so the level list button has not
    // been pressed.
    const Engine::Ref<Engine::GraphicRaycaster> endScreenTaps(UI<Engine::GraphicRaycaster>("Menu"));
    Korvane::InGameMenu::Instance->ShowChaosPage();
    Input->PressKey(Engine::KeyCode::Escape);
    Run(0.5f);
    ASSERT_EQ(Engine::SceneManager::GetActiveScene().handle(), before);
    EXPECT_TRUE(endScreenTaps && endScreenTaps->enabled()) << "the back key went through the Rush Hour page";
    Korvane::InGameMenu::Instance->HideChaosPage();
    // The Rush Hour page takes 1.01 s to close, and the next press must find it gone.
    Run(1.1f);
    Input->PressKey(Engine::KeyCode::Escape);
    Step(2);
    // Leaving shows in either of two ways: the raycaster is switched off, or it has already gone
    // with the old scene.
    EXPECT_TRUE(!endScreenTaps || !endScreenTaps->enabled()) << "the level list button was not pressed";
    // Waits at most 600 frames, ten seconds at 60 a second, so a scene that never loads fails the
    // check below instead of hanging the test.
    for (int i = 0; i < 600 && Engine::SceneManager::GetActiveScene().handle() == before; ++i) Step();
    EXPECT_EQ(Engine::SceneManager::GetActiveScene().buildIndex(), 2) << "the menu scene opens";
}

TEST_F(Screens, TheBackKeyOnThePausePageLeavesForTheLevelList) {
    GameManager* manager = OpenAndStart(1);
    Run(0.6f);
    Input->PressKey(Engine::KeyCode::Escape);
    Step(2);
    ASSERT_TRUE(manager->GamePaused());
    const int before = Engine::SceneManager::GetActiveScene().handle();
    Input->PressKey(Engine::KeyCode::Escape);
    // Counts frames and not game time, because pausing sets the time scale to 0.
    for (int i = 0; i < 600 && Engine::SceneManager::GetActiveScene().handle() == before; ++i) Step();
    EXPECT_EQ(Engine::SceneManager::GetActiveScene().buildIndex(), 2) << "the level list's scene opens";
}

TEST_F(Screens, TheToastFadesOnRealTimeAndRestartsWhenShownAgain) {
    OpenAndStart(1);
    auto* toast = GameHelper::UI::Toast::Instance.Get();
    ASSERT_NE(toast, nullptr);
    auto* text = UI<Engine::Text>("Toast/Box/Text");
    GameHelper::UI::Toast::ShowNotification("Saved");
    Engine::Time::SetTimeScale(0.0f); // paused: the toast runs on real time
    // Run still steps 60 frames of 1/60 s at time scale 0. The toast is thus seen at 1.0 s, inside
    // its 1.5 s wait, and then at 2.0 s, partly faded.
    Run(1.0f);
    EXPECT_EQ(toast->ShownText(), "Saved");
    EXPECT_FLOAT_EQ(text->color.a, 1.0f);
    Run(1.0f);
    EXPECT_GT(text->color.a, 0.0f);
    EXPECT_LT(text->color.a, 1.0f) << "fading after Wait (1.5 s)";
    GameHelper::UI::Toast::ShowNotification("Saved again");
    // Checked before another frame runs: the call itself restores the opacity.
    EXPECT_FLOAT_EQ(text->color.a, 1.0f) << "shown again at full opacity";
    Run(2.0f);
    EXPECT_GT(text->color.a, 0.0f) << "the wait started afresh";
    // Three seconds after the second call the toast is over. Had the first call's timing gone on,
    // it would have ended before the previous check.
    Run(1.0f);
    EXPECT_EQ(toast->ShownText(), "");
    Engine::Time::SetTimeScale(1.0f);
}

} // namespace
} // namespace ScreensTest

// The counting half of the level HUD (progress bar and diamonds), the pulse
// effects and the record of the game's sound events.

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/ui/Canvas.h"

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/motion/Pool.h"
#include "engine/platform/Prefs.h"
#include "engine/serialize/Prefab.h"
#include "game/road/EffectsManager.h"
#include "helper/sound/SoundManager.h"
#include "tests/sim/GameLevelWorld.h"

using namespace GameTesting;
using Korvane::EffectsManager;
using Korvane::GameManager;
using Korvane::InGameUIManager;
using Korvane::SoundManager;

namespace {

// Exercises the HUD's fill bar and diamonds, the pooled pulse effects and the sound manager's
// event record inside the small level world of GameLevelTest. That base supplies the helpers that
// create a HUD, a level manager or a sound manager, and Step and Advance then run frames on its
// runtime. Results are read back through animator state names, the pool's counts and the recorded
// event names. Many checks depend on what earlier calls in the same test left behind, so the order
// of the calls matters.
class GameHudTest : public GameLevelTest {};

// Asks layer 0 which state it is in. The bar test calls it with no frame in between, so a played
// state must be current at once.
bool InState(const Engine::Animator* a, const char* state) { return a->GetCurrentAnimatorStateInfo(0).IsName(state); }

TEST_F(GameHudTest, TheBarPulsesGainForAnEqualOrHigherFillAndLoseForALowerOne) {
    InGameUIManager* hud = MakeHud();
    Step(); // the HUD's first frame empties the bar
    EXPECT_FLOAT_EQ(hud->FillAmount(), 0.0f);
    Engine::Animator* bar = hud->ProgressBar.Get();

    struct Case {
        float value;
        const char* state;
    };
    // The cases form one sequence, each judged against the fill left by the one before. The first
    // 0.3 rises from 0, the second equals it and still gains, 0.1 falls from 0.3 and loses, and
    // the repeated 0.1 gains again.
    const std::vector<Case> cases = {{0.3f, "Progress_Gain"}, {0.3f, "Progress_Gain"}, {0.1f, "Progress_Lose"},
                                     {0.1f, "Progress_Gain"}, {1.0f, "Progress_Gain"}, {0.0f, "Progress_Lose"}};
    for (const Case& c : cases) {
        // Going back to Idle first makes a repeated Progress_Gain count as newly played and not as
        // left over from the previous case.
        bar->Play("Idle");
        hud->ChangeScoreFillAmount(c.value);
        EXPECT_FLOAT_EQ(hud->FillAmount(), c.value);
        EXPECT_TRUE(InState(bar, c.state)) << c.value << " should play " << c.state;
    }
}

TEST_F(GameHudTest, DiamondsAreCrossedInOrderAndOnlyTheLastEndsTheLevel) {
    InGameUIManager* hud = MakeHud(10);
    GameManager* manager = MakeManager(20);
    Step();
    manager->GameStarted();
    ASSERT_EQ(hud->DiamondCount(), 10);
    std::vector<Engine::Animator*> diamonds = hud->DiamondsParent->gameObject().GetComponentsInChildren<Engine::Animator>();

    for (int i = 0; i < 9; ++i) hud->IncreaseCross();
    Step();
    // The animators are taken in child order. After nine crosses, diamonds 0 to 8 are crossed and
    // diamond 9 is not.
    for (int i = 0; i < 10; ++i) EXPECT_EQ(InState(diamonds[i], "Crossed"), i < 9) << "diamond " << i;
    EXPECT_TRUE(manager->LevelActive());

    // This goes straight to the HUD, so it is the HUD that has to tell the level manager that its
    // last diamond is gone.
    hud->IncreaseCross();
    EXPECT_EQ(hud->CurrentCrossIndex(), 10);
    EXPECT_FALSE(manager->LevelActive());
    ASSERT_TRUE(manager->LastEndGameInfo());

    // More crosses than diamonds change nothing.
    hud->IncreaseCross();
    hud->IncreaseCross();
    EXPECT_EQ(hud->CurrentCrossIndex(), 10);
}

TEST_F(GameHudTest, ACrossBeforeTheHudsFirstFrameStillCounts) {
    InGameUIManager* hud = MakeHud(3);
    // No frame has run yet, so the row of diamonds must already be known when the cross arrives.
    hud->IncreaseCross();
    EXPECT_EQ(hud->CurrentCrossIndex(), 1);
    EXPECT_EQ(hud->DiamondCount(), 3);
}

TEST_F(GameHudTest, ThePauseButtonWorksOnlyWhileTheLevelRuns) {
    InGameUIManager* hud = MakeHud();
    SoundManager* sound = MakeSound();
    GameManager* manager = MakeManager(20);
    Step();
    // Showing the goal page makes the level inactive, and the click must then neither pause nor
    // play its sound.
    manager->GameOnGoalScreen();
    hud->OnPauseClick();
    EXPECT_FALSE(manager->GamePaused()) << "paused behind the goal page";
    EXPECT_FALSE(sound->Played("PlayUIForward"));

    manager->GameStarted();
    hud->OnPauseClick();
    EXPECT_TRUE(manager->GamePaused());
    EXPECT_EQ(sound->Count("PlayUIForward"), 1);
    hud->OnPauseClick();
    EXPECT_FALSE(manager->GamePaused());
}

// The HUD shows and hides through the canvas on its own object; without one
// both calls do nothing.
TEST_F(GameHudTest, ShowingAndHidingTheHudSwitchesItsCanvas) {
    InGameUIManager* bare = MakeHud();
    bare->DeactivateUI();
    bare->ActivateUI();
    EXPECT_FALSE(bare->Visible());

    InGameUIManager* hud = MakeHud();
    // The canvas arrives after MakeHud has switched the HUD on, so a lookup made once at waking
    // would miss it.
    Engine::Canvas* canvas = hud->gameObject().AddComponent<Engine::Canvas>();
    hud->DeactivateUI();
    EXPECT_FALSE(canvas->enabled());
    EXPECT_FALSE(hud->Visible());
    hud->ActivateUI();
    EXPECT_TRUE(canvas->enabled());
    EXPECT_TRUE(hud->Visible());
}

// A pulse template made in code: an object with nothing but its name.
std::shared_ptr<Engine::Prefab> PulsePrefab(const std::string& name) {
    auto prefab = std::make_shared<Engine::Prefab>();
    prefab->root = {{"name", name}};
    prefab->resourcePath = "prefabs/" + name;
    return prefab;
}

class GameEffectsTest : public GameLevelTest {
protected:
    // The base set-up runs first because it creates the runtime and the scene the host object
    // belongs to. The host is inactive until both templates are assigned, so the effects manager
    // never wakes without them.
    void SetUp() override {
        GameLevelTest::SetUp();
        Engine::GameObject* host = Engine::GameObject::Create("Effects");
        host->SetActive(false);
        Effects = host->AddComponent<EffectsManager>();
        Red = PulsePrefab("PulseRed");
        Green = PulsePrefab("PulseGreen");
        Effects->PulseRed = Engine::AssetRef<Engine::Prefab>(Red);
        Effects->PulseGreen = Engine::AssetRef<Engine::Prefab>(Green);
        host->SetActive(true);
    }
    EffectsManager* Effects = nullptr;
    // Held here because the pool's parked count is asked for by template.
    std::shared_ptr<Engine::Prefab> Red, Green;
};

// The first red pulse appears at 0 s, the second and the green one at 0.5 s. At 1.05 s the first
// has had its second and the others are 0.55 s old; at 1.55 s those two are parked as well.
TEST_F(GameEffectsTest, EachPulseGoesBackToThePoolOneSecondAfterItAppeared) {
    Engine::GameObject* first = Effects->CreatePulse({1, 2, 0}, false);
    ASSERT_NE(first, nullptr);
    // A match at position 0 means the name starts with the template's name, which leaves room for
    // a suffix.
    EXPECT_EQ(first->name().rfind("PulseRed", 0), 0u) << first->name();
    EXPECT_EQ(first->transform().position(), Engine::Vector3(1, 2, 0));
    EXPECT_FLOAT_EQ(first->transform().rotationZ(), 0.0f);
    Advance(0.5f);
    Engine::GameObject* second = Effects->CreatePulse({3, 4, 0}, false);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(first, second) << "two pulses in the same second share one object";
    Engine::GameObject* green = Effects->CreatePulse({0, 0, 0}, true);
    EXPECT_EQ(green->name().rfind("PulseGreen", 0), 0u) << green->name();

    Advance(0.55f);
    EXPECT_FALSE(Engine::Pool::IsSpawned(first));
    EXPECT_FALSE(first->activeSelf());
    EXPECT_TRUE(Engine::Pool::IsSpawned(second));
    EXPECT_EQ(Engine::Pool::ParkedCount(*Red), 1);
    Advance(0.5f);
    EXPECT_FALSE(Engine::Pool::IsSpawned(second));
    EXPECT_EQ(Engine::Pool::ParkedCount(*Red), 2);
    EXPECT_EQ(Engine::Pool::ParkedCount(*Green), 1);

    // The pool hands a parked pulse out again.
    Engine::GameObject* again = Effects->CreatePulse({5, 5, 0}, false);
    // Both red pulses are parked by now, and the test accepts either, so the pool's choice is left
    // open.
    EXPECT_TRUE(again == first || again == second);
    EXPECT_EQ(again->transform().position(), Engine::Vector3(5, 5, 0));
}

TEST_F(GameEffectsTest, APausedGameKeepsItsPulsesOnScreen) {
    GameManager* manager = MakeManager();
    Step();
    Engine::GameObject* pulse = Effects->CreatePulse({0, 0, 0}, false);
    manager->TogglePauseGame();
    // Three seconds of frames pass with game time stopped, so the pulse does not age. After the
    // pause is lifted, 1.05 s is enough to finish its second.
    Advance(3.0f);
    EXPECT_TRUE(Engine::Pool::IsSpawned(pulse));
    manager->TogglePauseGame();
    Advance(1.05f);
    EXPECT_FALSE(Engine::Pool::IsSpawned(pulse));
}

TEST_F(GameEffectsTest, AMissingTemplateShowsNothingAndSaysSo) {
    Effects->PulseGreen = Engine::AssetRef<Engine::Prefab>();
    Engine::Log::Capture cap;
    // With an empty reference the call returns null, and the log names the template that is
    // lacking.
    EXPECT_EQ(Effects->CreatePulse({0, 0, 0}, true), nullptr);
    EXPECT_TRUE(cap.Contains("PulseGreen"));
}

class GameSoundTest : public GameLevelTest {};

TEST_F(GameSoundTest, EventsAreRecordedInOrderWithTheirArguments) {
    SoundManager* sound = MakeSound();
    sound->OnCarEnter(true);
    sound->OnCarEnter(false);
    sound->OnRedLight();
    sound->PlayAtLevelEnd(Korvane::EndGameInfo::EndGameStatus::VIPCrashed);
    sound->PlayStar(false);
    // Entering with true leaves two records, the entry itself and the white car's own event, while
    // false leaves one. That makes six names from five calls.
    EXPECT_EQ(sound->EventNames(), (std::vector<std::string>{"OnCarEnter(true)", "OnCarWhiteEnter",
                                                             "OnCarEnter(false)", "OnRedLight",
                                                             "PlayAtLevelEnd(VIPCrashed)", "PlayStar(false)"}));
    // A bare name counts the event whatever its arguments, and a name with its argument counts
    // just that form. OnCarWhiteEnter is not counted under OnCarEnter.
    EXPECT_EQ(sound->Count("OnCarEnter"), 2);
    EXPECT_EQ(sound->Count("OnCarWhiteEnter"), 1) << "a tinted car played the white car's entry";
    EXPECT_EQ(sound->Count("OnCarEnter(false)"), 1);
    EXPECT_TRUE(sound->Played("PlayAtLevelEnd(VIPCrashed)"));
    sound->ClearEvents();
    EXPECT_TRUE(sound->Events().empty());
    EXPECT_FALSE(sound->Played("OnRedLight"));
}

TEST_F(GameSoundTest, VibrationFollowsTheStoredSwitchAndIsOffOnAFreshInstall) {
    MakeSound();
    Step();
    EXPECT_FALSE(GameHelper::Sound::SoundManager::Instance()->Vibrate());
    Engine::Prefs::SetInt("vibrate", 1);
    // A second manager is made after the switch is stored, so the check is about the value a newly
    // started manager works with.
    MakeSound();
    Step();
    EXPECT_TRUE(GameHelper::Sound::SoundManager::Instance()->Vibrate());
}

TEST_F(GameSoundTest, MutingSetsTheMasterVolumeAndTheStoredSwitch) {
    SoundManager::Mute();
    EXPECT_TRUE(SoundManager::Muted());
    EXPECT_EQ(SoundManager::GlobalVolume(), 0.0f);
    // The default of -1 tells a stored 0 from a key that was never written. The stored switch runs
    // opposite to muting: 0 is muted and 1 is audible.
    EXPECT_EQ(Engine::Prefs::GetInt("sound", -1), 0);
    SoundManager::SetMuted(false);
    EXPECT_FALSE(SoundManager::Muted());
    EXPECT_EQ(Engine::Prefs::GetInt("sound", -1), 1);
}

} // namespace

// The level manager's progress operations in a running world: what it reads
// when it wakes, which slot belongs to the active scene, storing stars, the
// next-level question, the tutorial unlock and the cloud-load notice.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/SceneManager.h"
#include "services/cloud/CloudGames.h"
#include "engine/platform/Prefs.h"
#include "game/level/GameManager.h"
#include "tests/persistence/PersistenceFixture.h"

using namespace PersistenceTesting;
using Engine::CloudGames;
using Engine::LogLevel;
using Engine::Log;
using Engine::Prefs;
using Korvane::GameManager;

namespace {

// A build of `levels` levels: four scenes before level 0.
std::vector<std::string> BuildWithLevels(int levels) {
    // The order fixes the build index: level i ends up at 4 + i, which is the index EnterLevel
    // passes for it. Adding or dropping an entry before the levels would shift them all.
    std::vector<std::string> scenes = {"scenes/Entry.scene.json", "scenes/Logo.scene.json", "scenes/MainMenu.scene.json",
                                       "scenes/Unused.scene.json"};
    for (int i = 0; i < levels; ++i) scenes.push_back("scenes/Level" + std::to_string(i) + ".scene.json");
    return scenes;
}

class GameManagerProgressTest : public PersistenceTest {
protected:
    // A world of a build with 4 levels (5 slots) whose active scene is level `level`.
    void EnterLevel(int level) {
        // The old world goes before the new one is built; assigning over it directly would
        // construct the second Runtime while the first was still alive.
        _runtime.reset();
        _runtime = std::make_unique<Engine::Runtime>();
        _runtime->sceneManager().SetBuildList(BuildWithLevels(4));
        // The second argument is the build index, so level 2 is scene 4 + 2 = 6 of 8.
        _runtime->CreateScene("Level" + std::to_string(level), 4 + level);
    }
    // The manager wakes inside this call, so preferences, cloud text and log captures have to be
    // in place before it.
    GameManager* MakeManager() { return Engine::GameObject::Create("GameManager")->AddComponent<GameManager>(); }
    // Dereferences the loaded store, so it may be called only once a manager or a load has filled
    // it.
    const States& Store() const { return *GameProgress::StarsReceived(); }

    void TearDown() override {
        // The world is destroyed while the base fixture's set-up still stands; the base tears that
        // down afterwards.
        _runtime.reset();
        PersistenceTest::TearDown();
    }

    std::unique_ptr<Engine::Runtime> _runtime;
};

TEST_F(GameManagerProgressTest, AFreshInstallStoresItsDefaultsAndLoadsASlotPerLevelPlusOne) {
    EnterLevel(2);
    Log::Capture cap;
    GameManager* manager = MakeManager();
    EXPECT_EQ(GameManager::Instance.Get(), manager);

    EXPECT_TRUE(manager->UsingCloud());
    EXPECT_FALSE(manager->darkMode);
    // Reloading first makes the next two checks read what was stored, and the fallback -1 tells a
    // missing key from a stored 0.
    Prefs::Reload();
    EXPECT_EQ(Prefs::GetInt("UsingCloud", -1), 1);
    EXPECT_EQ(Prefs::GetInt("DarkMode", -1), 0);
    EXPECT_TRUE(HasLine(cap, LogLevel::Info, "No Data, so load. Login : False"));
    // Four levels give five slots, with only slot 0 open.
    EXPECT_EQ(Store(), (States{Z, L, L, L, L}));
    EXPECT_EQ(StoredProgress(), Store());
    EXPECT_EQ(GameManager::ResolvedLevelIndex(), 2);
}

TEST_F(GameManagerProgressTest, StoredPreferencesDecideCloudAndTheme) {
    // Both values are the opposite of the defaults, so a manager that ignored the stored keys
    // would fail here.
    Prefs::SetInt("UsingCloud", 0);
    Prefs::SetInt("DarkMode", 1);
    EnterLevel(0);
    Log::Capture cap;
    GameManager* manager = MakeManager();
    EXPECT_FALSE(manager->UsingCloud());
    EXPECT_TRUE(manager->darkMode);
    EXPECT_TRUE(HasLine(cap, LogLevel::Info, "Has Using Clud Key: It is- False"));
}

TEST_F(GameManagerProgressTest, OnlyASignedInPlayerWhoUsesTheCloudMergesOnLoad) {
    struct Case {
        bool signedIn;
        int usingCloud;
        States expected;
    };
    // The local slots count 2 + 1 = 3 and the cloud text 4 + 4 + 1 = 9, so the cloud wins wherever
    // a merge happens. Only the first case has both the sign-in and the preference; its missing
    // slots are filled up with Locked.
    const std::vector<Case> cases = {
        {true, 1, {S3, S3, Z, L, L}},
        {true, 0, {S1, Z, L, L, L}},
        {false, 1, {S1, Z, L, L, L}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.signedIn) + " " + std::to_string(c.usingCloud));
        Restart();
        WriteProgress({S1, Z, L, L, L});
        CloudGames::SetString("save", "ThreeStar-ThreeStar-ZeroStar");
        Prefs::SetInt("UsingCloud", c.usingCloud);
        // The sign-in itself does not ask for a cloud load here, so a merge has to come from the
        // manager's own load.
        if (c.signedIn) CloudGames::SignIn(false);
        EnterLevel(1);
        MakeManager();
        EXPECT_EQ(Store(), c.expected);
    }
}

TEST_F(GameManagerProgressTest, LevelStarsGoToTheActiveScenesSlot) {
    EnterLevel(2);
    GameManager* manager = MakeManager();
    // A locked slot reads as -1, which keeps it apart from an open slot with 0 stars.
    EXPECT_EQ(manager->GetStarForCurrentLevel(), -1);
    EXPECT_FALSE(manager->IsNextLevelUnlocked());

    Log::Capture cap;
    GameManager::SaveLevelStar(2, false);
    // The result lands in slot 2 and opens slot 3, while slot 1 stays locked: earlier slots are
    // not filled in.
    EXPECT_EQ(Store(), (States{Z, L, S2, Z, L}));
    EXPECT_TRUE(cap.Contains("<GameProgress> Saved : TwoStar for Level 2"));
    EXPECT_EQ(manager->GetStarForCurrentLevel(), 2);
    EXPECT_TRUE(manager->IsNextLevelUnlocked());
    // The slots count 1 + 0 + 3 + 1 + 0 = 5, so 3 is sent.
    EXPECT_EQ(Leaderboard.back().second, GameProgress::GetStarsNumber(Store()) - 2);

    GameManager::SaveLevelStar(1, false);
    EXPECT_EQ(manager->GetStarForCurrentLevel(), 2) << "a worse run lowered the result";
}

TEST_F(GameManagerProgressTest, TheLastSceneOfTheBuildAlwaysHasANextLevel) {
    EnterLevel(3); // build index 7 of 8 scenes; its spare slot is locked
    GameManager* manager = MakeManager();
    ASSERT_FALSE(GameProgress::LevelUnlocked(4));
    EXPECT_TRUE(manager->IsNextLevelUnlocked());

    // Level 2 is at index 6, not the last scene, so its locked slot 3 decides. This shows that the
    // answer above came from the scene's position. The first manager belongs to the replaced world
    // and is not used again.
    EnterLevel(2);
    GameManager* other = MakeManager();
    EXPECT_FALSE(other->IsNextLevelUnlocked());
}

TEST_F(GameManagerProgressTest, TheTutorialUnlocksTheFirstTwoLevels) {
    EnterLevel(0);
    GameManager* manager = MakeManager();
    Log::Capture cap;
    manager->UnlockLevel1();
    EXPECT_TRUE(HasLine(cap, LogLevel::Error, "初始化成功"));
    // Slot 0 was open from the fresh start; slot 1 goes from Locked to ZeroStar, and slot 2 stays
    // shut because no star was earned.
    EXPECT_EQ(Store(), (States{Z, Z, L, L, L}));
    EXPECT_EQ(StoredProgress(), Store());
    EXPECT_EQ(CloudGames::GetString("save"), "ZeroStar-ZeroStar-Locked-Locked-Locked")
        << "the manager's cloud choice (on) was not used";
}

TEST_F(GameManagerProgressTest, ACloudLoadMergesWhileTheManagerIsEnabled) {
    EnterLevel(1);
    GameManager* manager = MakeManager();
    int rebuilt = 0;
    const auto token = GameManager::ProgressReloaded.Subscribe([&rebuilt] { ++rebuilt; });

    // The cloud counts 7 + 4 + 1 = 12 against 1 for the fresh local store, so the merge takes it.
    CloudGames::SetString("save", "SixStar-ThreeStar-ZeroStar");
    Log::Capture cap;
    CloudGames::SignIn(true); // signs in and loads the cloud
    EXPECT_TRUE(HasLine(cap, LogLevel::Info, "Loaded From Cloud Check True"));
    EXPECT_EQ(Store(), (States{S6, S3, Z, L, L}));
    EXPECT_EQ(rebuilt, 1);

    // Subscribers are told about a load reported as false too, so the count rises again.
    manager->Cloud_OnCloudLoadComplete(false);
    EXPECT_TRUE(HasLine(cap, LogLevel::Info, "Loaded From Cloud Check False"));
    EXPECT_EQ(rebuilt, 2);

    manager->SetEnabled(false);
    // This text counts 28 and would win any merge, so an unchanged store proves that the disabled
    // manager did not react.
    CloudGames::SetString("save", "SixStar-SixStar-SixStar-SixStar");
    CloudGames::Load();
    EXPECT_EQ(Store(), (States{S6, S3, Z, L, L})) << "a disabled manager still merged";
    // The subscriber holds a reference to the local counter and has to go before the test returns.
    GameManager::ProgressReloaded.Unsubscribe(token);
}

TEST_F(GameManagerProgressTest, ABadCloudLoadLeavesTheProgressAlone) {
    EnterLevel(1);
    MakeManager();
    // The store becomes ZeroStar, ThreeStar, ZeroStar, which counts 6. The SixStar that opens the
    // bad text counts 7, so reading just the valid part would win and show up below.
    GameManager::SaveLevelStar(3, false);
    const States before = Store();
    CloudGames::SetString("save", "SixStar-Oops");
    CloudGames::SignIn(true);
    EXPECT_EQ(Store(), before);
    EXPECT_EQ(StoredProgress(), before);
}

TEST_F(GameManagerProgressTest, TheProgressReachesThePublisherBridge) {
    // Takes away the fixture's recording reporter, so the save's leaderboard value goes on to the
    // bridge.
    GameProgress::SetLeaderboardReporter({});
    EnterLevel(1);
    Log::Capture cap;
    MakeManager(); // a first start saves, which sends the leaderboard progress
    EXPECT_NE(Engine::GameObject::Find("KyxSDKManager"), nullptr) << "the bridge was never asked";
    EXPECT_FALSE(cap.Contains("The leaderboard progress could not be sent"));
}

} // namespace

// The desktop cloud-games facility: start-up from a scene, sign-in and its
// notice, the cloud load and its flag, text variables kept in cloud/, the
// switch that turns it all off, and what broken cloud files do.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "services/cloud/CloudGames.h"
#include "tests/persistence/PersistenceFixture.h"

using namespace PersistenceTesting;
using Engine::CloudGames;
using Engine::LogLevel;
using Engine::Log;

namespace {

// Exercises the static CloudGames service: start-up, sign-in, the cloud load, text variables and
// achievements, with its files under cloud/. The fixture subscribes to the three events and
// collects what they report in lists, so a test can check both the values and how often an event
// came. Restart() stands for the next run of the program; what is read after it must come from the
// files. The order matters: sign-in comes before a load or an unlock, and the on/off switch is set
// before start-up.
class CloudGamesTest : public PersistenceTest {
protected:
    void SetUp() override {
        PersistenceTest::SetUp();
        // Subscribed before the test body runs, so that events raised during start-up are recorded
        // too.
        CloudGames::OnSignedInChanged().Subscribe([this](bool v) { SignedIn.push_back(v); });
        CloudGames::OnCloudLoadComplete().Subscribe([this](bool v) { Loads.push_back(v); });
        CloudGames::OnNewCloudValues().Subscribe([this](const std::vector<std::string>& keys) { NewValues.push_back(keys); });
    }
    std::vector<bool> SignedIn;
    std::vector<bool> Loads;
    // One entry for each announcement, holding all the keys it named.
    std::vector<std::vector<std::string>> NewValues;
};

TEST_F(CloudGamesTest, TheStartUpComponentSignsInAndLoadsTheCloud) {
    Engine::Runtime rt;
    EXPECT_FALSE(CloudGames::IsCloudLoadComplete());
    // Adding the component to an active object does everything at once: sign-in and load are over
    // when the call returns, with no frame stepped.
    Engine::GameObject::Create("Cloud")->AddComponent<CloudGames>();

    EXPECT_TRUE(CloudGames::IsInitialized());
    EXPECT_TRUE(CloudGames::IsSignedIn());
    EXPECT_EQ(SignedIn, std::vector<bool>{true});
    EXPECT_EQ(Loads, std::vector<bool>{true});
    EXPECT_TRUE(CloudGames::IsCloudLoadComplete());
    EXPECT_FALSE(CloudGames::PlayerName().empty());
    const std::string id = CloudGames::PlayerId();
    EXPECT_FALSE(id.empty());
    EXPECT_TRUE(NewValues.empty()) << "nothing changed in the cloud";

    // Started once per run; the same player in the next run.
    Engine::GameObject::Create("Cloud again")->AddComponent<CloudGames>();
    // The second component raised no further sign-in event.
    EXPECT_EQ(SignedIn.size(), 1u);
    Restart();
    CloudGames::SignIn();
    EXPECT_EQ(CloudGames::PlayerId(), id);
}

TEST_F(CloudGamesTest, SceneSettingsOfTheComponentAreHonoured) {
    Engine::Runtime rt;
    auto* object = Engine::GameObject::Create("Cloud");
    // On an active object the component would start as soon as it is added. Switching the object
    // off first leaves time to change AutoSignIn.
    object->SetActive(false);
    auto* cloud = object->AddComponent<CloudGames>();
    cloud->AutoSignIn = false;
    object->SetActive(true);
    EXPECT_TRUE(CloudGames::IsInitialized());
    EXPECT_FALSE(CloudGames::IsSignedIn());
    EXPECT_TRUE(SignedIn.empty());
    // Without a sign-in the load is ignored altogether: it does not even report a failure, and the
    // flag stays down.
    CloudGames::Load();
    EXPECT_TRUE(Loads.empty()) << "a cloud load completed without a sign-in";
    EXPECT_FALSE(CloudGames::IsCloudLoadComplete());
}

TEST_F(CloudGamesTest, VariablesAreKeptInTheCloudFolderAcrossRuns) {
    EXPECT_EQ(CloudGames::GetString("save"), "");
    EXPECT_EQ(CloudGames::GetString("save", "none"), "none");
    EXPECT_TRUE(CloudGames::SetString("save", "ThreeStar-Locked"));
    EXPECT_TRUE(Exists("cloud/variables.json"));
    Restart();
    EXPECT_EQ(CloudGames::GetString("save"), "ThreeStar-Locked");

    EXPECT_FALSE(CloudGames::SetString("", "x"));
    // One character over the limit. The value is refused as a whole, not cut, and the stored one
    // stays.
    EXPECT_FALSE(CloudGames::SetString("save", std::string(CloudGames::MaxValueSize + 1, 'a')));
    EXPECT_EQ(CloudGames::GetString("save"), "ThreeStar-Locked");
}

TEST_F(CloudGamesTest, ValuesChangedInTheCloudAreAnnouncedAfterTheLoad) {
    CloudGames::SetString("save", "ZeroStar");
    // Signs in without loading, so the single load recorded below comes from the explicit call.
    CloudGames::SignIn(false);
    // Another device moved the cloud on.
    WriteBytes("cloud/variables.json", R"({"strings": {"save": "ThreeStar", "other": "x"}})");
    CloudGames::Load();
    EXPECT_EQ(Loads, std::vector<bool>{true});
    ASSERT_EQ(NewValues.size(), 1u);
    // Holds a changed key and a new one, in alphabetical order and not in the order of the file.
    EXPECT_EQ(NewValues[0], (std::vector<std::string>{"other", "save"}));
    EXPECT_EQ(CloudGames::GetString("save"), "ThreeStar");
}

TEST_F(CloudGamesTest, BrokenVariablesFailTheLoadAndAreSetAsideOnTheNextWrite) {
    // In turn: text that is no JSON, a list where an object belongs, a number where a string
    // belongs, a top level that is no object, and well-formed JSON that is larger than the size
    // limit.
    const std::vector<std::string> cases = {
        "{not json",
        R"({"strings": ["save"]})",
        R"({"strings": {"save": 12}})",
        R"([1, 2])",
        R"({"strings": {"save": ")" + std::string(CloudGames::MaxFileSize, 'a') + "\"}}",
    };
    for (const auto& text : cases) {
        // Cut short because the last case is longer than the whole size limit.
        SCOPED_TRACE(text.substr(0, 30));
        Restart();
        Loads.clear();
        // Restart() drops the subscribers, so the list has to be hooked up again for each case.
        CloudGames::OnCloudLoadComplete().Subscribe([this](bool v) { Loads.push_back(v); });
        // Removes what the previous round set aside, so that the check further down proves this
        // round's write made it.
        std::filesystem::remove(PathOf("cloud/variables.json.bad"));
        std::filesystem::create_directories(PathOf("cloud"));
        WriteBytes("cloud/variables.json", text);
        Log::Capture cap;
        CloudGames::SignIn(true);
        EXPECT_EQ(Loads, std::vector<bool>{false});
        EXPECT_TRUE(CloudGames::IsCloudLoadComplete()) << "the flag is set whatever the outcome";
        EXPECT_EQ(CloudGames::GetString("save", "default"), "default");
        EXPECT_TRUE(cap.Contains(LogLevel::Error, "cloud/variables.json cannot be read"));

        // The write moves the unreadable file to .bad and starts a new one; the restart below
        // shows that the new one can be read.
        EXPECT_TRUE(CloudGames::SetString("save", "ZeroStar"));
        EXPECT_TRUE(Exists("cloud/variables.json.bad"));
        Restart();
        EXPECT_EQ(CloudGames::GetString("save"), "ZeroStar");
    }
}

TEST_F(CloudGamesTest, SwitchedOffThereIsNoSignInNoLoadAndNothingWritten) {
    CloudGames::SetEnabled(false);
    Engine::Runtime rt;
    Engine::GameObject::Create("Cloud")->AddComponent<CloudGames>();

    EXPECT_TRUE(CloudGames::IsInitialized());
    EXPECT_FALSE(CloudGames::IsSignedIn());
    // The sign-in is still answered, with false, so listeners are not left waiting. No load event
    // follows.
    EXPECT_EQ(SignedIn, std::vector<bool>{false});
    EXPECT_TRUE(Loads.empty());
    CloudGames::Load();
    EXPECT_FALSE(CloudGames::IsCloudLoadComplete());
    EXPECT_FALSE(CloudGames::SetString("save", "SixStar"));
    EXPECT_EQ(CloudGames::GetString("save"), "");
    CloudGames::UnlockAchievement("tutorial_completed");
    EXPECT_FALSE(CloudGames::IsAchievementUnlocked("tutorial_completed"));
    // Not even the folder may appear, although a variable and an achievement were offered above.
    EXPECT_FALSE(Exists("cloud")) << "a switched-off cloud wrote files";

    CloudGames::SetEnabled(true);
    Restart();
    CloudGames::SignIn();
    EXPECT_TRUE(CloudGames::IsSignedIn());
}

TEST_F(CloudGamesTest, CloudSaveOffAtStartUpKeepsVariablesOut) {
    // The first argument turns cloud save off. The sign-in still takes place, but nothing is
    // loaded and variables are refused.
    CloudGames::Initialize(false, true, true);
    EXPECT_TRUE(CloudGames::IsSignedIn());
    EXPECT_TRUE(Loads.empty()) << "no cloud load without cloud save";
    EXPECT_FALSE(CloudGames::SetString("save", "OneStar"));
}

TEST_F(CloudGamesTest, AchievementsUnlockOnceSignedInAndStayUnlocked) {
    CloudGames::UnlockAchievement("tutorial_completed");
    EXPECT_FALSE(CloudGames::IsAchievementUnlocked("tutorial_completed")) << "unlocked without a sign-in";

    CloudGames::SignIn(false);
    // Starts after the sign-in, so a count of 1 shows two things: the early request was dropped
    // and not kept for later, and the repeated unlock logged nothing.
    Log::Capture cap;
    CloudGames::UnlockAchievement("tutorial_completed");
    CloudGames::UnlockAchievement("tutorial_completed");
    CloudGames::UnlockAchievement("beginner_levels_completed");
    EXPECT_EQ(cap.Count("Achievement unlocked: tutorial_completed"), 1);
    EXPECT_TRUE(CloudGames::IsAchievementUnlocked("tutorial_completed"));
    EXPECT_FALSE(CloudGames::IsAchievementUnlocked("master_levels_completed"));

    Restart();
    EXPECT_TRUE(CloudGames::IsAchievementUnlocked("beginner_levels_completed"));

    // A broken list is kept aside, not silently merged into.
    WriteBytes("cloud/achievements.json", R"({"unlocked": "everything"})");
    Restart();
    // Text where a list belongs counts as nothing unlocked.
    EXPECT_FALSE(CloudGames::IsAchievementUnlocked("beginner_levels_completed"));
    CloudGames::SignIn(false);
    // The first unlock after that sets the broken file aside and writes a new list.
    CloudGames::UnlockAchievement("easy_levels_completed");
    EXPECT_TRUE(Exists("cloud/achievements.json.bad"));
    Restart();
    EXPECT_TRUE(CloudGames::IsAchievementUnlocked("easy_levels_completed"));
}

} // namespace

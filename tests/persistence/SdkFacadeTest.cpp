// The services start-up facade: the cloud start-up runs once and forwards the
// facility's notices; the remote-data and analytics hooks only keep flags.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "services/cloud/CloudGames.h"
#include "game/sdk/Analytics.h"
#include "game/sdk/CrashLyticsTest.h"
#include "game/sdk/Firebase.h"
#include "game/sdk/SDKManager.h"
#include "tests/persistence/PersistenceFixture.h"

using namespace PersistenceTesting;
using Engine::CloudGames;
using Engine::LogLevel;
using Engine::Log;
using namespace Korvane::SDK;

namespace {

using SdkFacadeTest = PersistenceTest;

// Checks how SDKManager starts the cloud, remote-data and analytics services and passes their
// notices on. CloudGames reports sign-ins and loads, and the manager forwards them to two static
// callbacks that the tests replace with lambdas that record the calls. The service flags are
// static too, and the tests count on finding nothing started when they begin.
TEST_F(SdkFacadeTest, InitializeCloudSignsInOnceAndForwardsTheNotices) {
    std::vector<bool> statuses;
    int loaded = 0;
    SDKManager::OnSignedInStatusChange = [&statuses](bool v) { statuses.push_back(v); };
    SDKManager::OnCloudSaveFileLoaded = [&loaded] { ++loaded; };

    SDKManager::InitializeCloud(true);
    EXPECT_TRUE(SDKManager::CloudInitialized());
    EXPECT_TRUE(CloudGames::IsInitialized());
    EXPECT_TRUE(CloudGames::IsSignedIn());
    EXPECT_EQ(statuses, std::vector<bool>{true});
    EXPECT_EQ(loaded, 1) << "the automatic cloud load after sign-in";

    SDKManager::InitializeCloud(true);
    CloudGames::Load();
    // One load from the sign-in plus one from Load() makes 2; a doubled subscription would have
    // counted the second load twice and given 3.
    EXPECT_EQ(loaded, 2) << "a second start-up subscribed twice";
    EXPECT_EQ(statuses.size(), 1u);

    // New cloud values count as a completed load as well.
    WriteBytes("cloud/variables.json", R"({"strings": {"save": "OneStar"}})");
    CloudGames::Load();
    // This load adds two notices, one for the changed values and one for the load itself: 2 + 2 =
    // 4.
    EXPECT_EQ(loaded, 4);
}

TEST_F(SdkFacadeTest, WithoutAutomaticSignInNobodyIsSignedIn) {
    bool called = false;
    SDKManager::OnSignedInStatusChange = [&called](bool) { called = true; };
    SDKManager::InitializeCloud(false);
    EXPECT_TRUE(SDKManager::CloudInitialized());
    EXPECT_FALSE(CloudGames::IsSignedIn());
    EXPECT_FALSE(called);
    // The subscription was made at start-up even without a sign-in, so a manual one still reaches
    // the callback.
    CloudGames::SignIn();
    EXPECT_TRUE(called) << "the signed-in notice is forwarded later too";
}

TEST_F(SdkFacadeTest, RemoteDataNeverBecomesReadyWithoutAService) {
    int fetched = 0;
    Firebase::SetOnDataFetched([&fetched] { ++fetched; });
    SDKManager::InitializeFirebase();
    EXPECT_TRUE(SDKManager::FirebaseInitialized());
    EXPECT_TRUE(Firebase::FetchingDependencies());
    EXPECT_FALSE(Firebase::Initialized);
    EXPECT_FALSE(Firebase::DataFetched);
    EXPECT_EQ(fetched, 0);

    // Sets the flag by hand to play a finished fetch, as start-up alone leaves it false.
    Firebase::DataFetched = true;
    Firebase::SetOnDataFetched([&fetched] { ++fetched; });
    EXPECT_EQ(fetched, 1) << "a callback set after the fetch runs at once";
}

TEST_F(SdkFacadeTest, AnalyticsStartsTheRemoteDataHookOnFirstUse) {
    EXPECT_FALSE(Analytics::Initialized());
    Analytics::LevelOpened(3);
    EXPECT_TRUE(Analytics::Initialized());
    EXPECT_TRUE(Firebase::FetchingDependencies());
}

TEST_F(SdkFacadeTest, TheTestErrorIsLogged) {
    Log::Capture cap;
    // Despite its name, no exception may leave this call: it would fail the test before the log is
    // checked.
    CrashLyticsTest::throwException();
    EXPECT_TRUE(HasLine(cap, LogLevel::Error, "Test Exception please ignore"));
}

} // namespace

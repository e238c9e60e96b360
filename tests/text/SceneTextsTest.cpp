// The scenes as they run: every text they ask for while they open, and a
// level through to its end screen, is in the language files.
#include <memory>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "engine/core/Runtime.h"
#include "engine/core/SceneManager.h"
#include "engine/platform/Paths.h"
#include "engine/platform/Prefs.h"
#include "engine/platform/Resources.h"
#include "game/bot/AutoplaySession.h"
#include "game/progress/GameProgress.h"
#include "game/progress/GameSettings.h"
#include "services/cloud/CloudGames.h"
#include "support/TestDataFolder.h"
#include "text/LocalizationManager.h"

using Korvane::LocalizationManager;

namespace {

// Runs the real scenes and one whole level, then asks LocalizationManager which keys it could not
// find. Forget drops the messages, progress, settings, cloud state and preferences held in memory,
// so each run starts as a new launch would. Only keys asked for during a run are covered, which is
// why the scenes are given time to play on after loading.
class SceneTexts : public testing::Test {
protected:
    void SetUp() override {
        _previousData = Engine::Paths::PersistentDataPath();
        TestSupport::UseFreshDataFolder("text");
        Forget();
        // A reporter that does nothing keeps a finished level from sending its score anywhere.
        Korvane::SavedData::GameProgress::SetLeaderboardReporter([](const std::string&, int) {});
    }
    void TearDown() override {
        Forget();
        Korvane::SavedData::GameProgress::SetLeaderboardReporter({});
        Engine::Paths::SetPersistentDataPath(_previousData);
        Engine::Prefs::Reload();
    }
    static void Forget() {
        LocalizationManager::Unload();
        Korvane::SavedData::GameProgress::Unload();
        Korvane::SavedData::GameSettings::Unload();
        Engine::CloudGames::ResetForTests();
        Engine::Prefs::Reload();
    }
    std::filesystem::path _previousData;
};

TEST_F(SceneTexts, EveryBuiltSceneFindsItsTexts) {
    // Counting the scenes needs a runtime too. The lambda ends this one before the loop creates
    // its own.
    const int scenes = [] {
        Engine::Runtime rt;
        return Engine::SceneManager::sceneCountInBuildSettings();
    }();
    // Without this, an empty scene list would let the loop pass without checking anything.
    ASSERT_GT(scenes, 4);
    for (int index = 0; index < scenes; ++index) {
        Forget();
        {
            // The runtime ends with this block, before the check, so keys asked for while the
            // scene closes count as well.
            Engine::Runtime rt;
            Engine::SceneManager::LoadScene(index);
            rt.Advance(3.0f, 1.0f / 60.0f);
        }
        EXPECT_TRUE(LocalizationManager::MissingKeys().empty())
            << "scene " << index << " asks for " << testing::PrintToString(LocalizationManager::MissingKeys());
    }
}

TEST_F(SceneTexts, ALevelPlayedToItsEndFindsItsTexts) {
    for (const char* language : {"zh", "ar"}) {
        Forget();
        LocalizationManager::GetMessage("PLAY");
        LocalizationManager::userLanguage = language;
        Korvane::Bot::AutoplaySession::Options options;
        options.Level = 1;
        options.Seed = 4;
        // A bot that does nothing loses, so the end screen reached here is the one for failure.
        options.Policy = Korvane::Bot::BotPolicy::Idle;
        options.TimeLimitSeconds = 240;
        Korvane::Bot::AutoplaySession session(options);
        const auto result = session.Run();
        ASSERT_TRUE(session.Error().empty()) << session.Error();
        EXPECT_EQ(result.Status, "Failure");
        EXPECT_TRUE(LocalizationManager::MissingKeys().empty())
            << language << ": " << testing::PrintToString(LocalizationManager::MissingKeys());
    }
}

} // namespace

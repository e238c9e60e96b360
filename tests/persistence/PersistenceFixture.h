#pragma once
// Each persistence test gets its own empty data folder and a fresh run: no
// progress or settings loaded, the cloud facility and the services facade not
// started, the preferences read from the new folder. The leaderboard values
// the progress store sends are collected instead of going to the bridge.

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "support/TestDataFolder.h"

#include "engine/core/Log.h"
#include "services/cloud/CloudGames.h"
#include "engine/platform/Paths.h"
#include "engine/platform/Prefs.h"
#include "game/progress/GameProgress.h"
#include "game/progress/GameSettings.h"
#include "game/sdk/Analytics.h"
#include "game/sdk/Firebase.h"
#include "game/sdk/SDKManager.h"
#include "helper/file_utils/GameSaveArray.h"
#include "helper/file_utils/GameSaveFile.h"

namespace PersistenceTesting {

using Korvane::SavedData::GameProgress;
using Korvane::SavedData::LevelState;
using States = GameProgress::States;

// A log line written exactly as `text` at `level`.
inline bool HasLine(const Engine::Log::Capture& cap, Engine::LogLevel level, std::string_view text) {
    for (const auto& e : cap.Entries())
        if (e.level == level && e.text == text) return true;
    return false;
}

inline void ForgetRun() {
    GameProgress::Unload();
    Korvane::SavedData::GameSettings::Unload();
    Engine::CloudGames::ResetForTests();
    Korvane::SDK::SDKManager::ResetForTests();
    Korvane::SDK::Firebase::ResetForTests();
    Korvane::SDK::Analytics::ResetForTests();
    Engine::Prefs::Reload();
}

class PersistenceTest : public ::testing::Test {
protected:
    void SetUp() override {
        _previousData = Engine::Paths::PersistentDataPath();
        Data = TestSupport::UseFreshDataFolder("persistence");
        ForgetRun();
        GameProgress::SetLeaderboardReporter(
            [this](const std::string& id, int progress) { Leaderboard.emplace_back(id, progress); });
    }

    void TearDown() override {
        ForgetRun();
        GameProgress::SetLeaderboardReporter({});
        Engine::Paths::SetPersistentDataPath(_previousData);
        Engine::Prefs::Reload();
    }

    // What a restart of the game forgets; files and preferences on disk stay.
    void Restart() { ForgetRun(); }

    std::filesystem::path PathOf(const std::string& name) const { return Data / name; }
    bool Exists(const std::string& name) const { return std::filesystem::exists(PathOf(name)); }

    std::vector<std::uint8_t> Bytes(const std::string& name) const {
        std::ifstream in(PathOf(name), std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    void WriteBytes(const std::string& name, const std::string& bytes) const {
        std::ofstream(PathOf(name), std::ios::binary | std::ios::trunc) << bytes;
    }

    // A progress file as the game writes it.
    static GameHelper::FileUtils::GameSaveArray ProgressSave(const States& states) {
        std::vector<int32_t> values;
        for (const LevelState s : states) values.push_back(static_cast<int32_t>(s));
        return GameHelper::FileUtils::GameSaveArray(
            {GameHelper::FileUtils::EnumArray{"Korvane.SavedData.LevelState", values}});
    }
    void WriteProgress(const States& states, const std::string& name = "progress.ank") const {
        ASSERT_TRUE(GameHelper::FileUtils::GameSaveFile::Save(name, ProgressSave(states)));
    }
    // The slots stored in a progress file, read back through the save-file code.
    States StoredProgress(const std::string& name = "progress.ank") const {
        const auto save = GameHelper::FileUtils::GameSaveFile::Load(name);
        if (!save || save->AllSaveVar.empty()) {
            ADD_FAILURE() << name << " holds no progress";
            return {};
        }
        const auto* array = std::get_if<GameHelper::FileUtils::EnumArray>(&save->AllSaveVar[0]);
        if (!array) {
            ADD_FAILURE() << name << " holds no level states";
            return {};
        }
        States states;
        for (const int32_t v : array->Values) states.push_back(static_cast<LevelState>(v));
        return states;
    }

    std::filesystem::path Data;
    std::vector<std::pair<std::string, int>> Leaderboard;

private:
    std::filesystem::path _previousData;
};

inline constexpr LevelState L = LevelState::Locked;
inline constexpr LevelState Z = LevelState::ZeroStar;
inline constexpr LevelState S1 = LevelState::OneStar;
inline constexpr LevelState S2 = LevelState::TwoStar;
inline constexpr LevelState S3 = LevelState::ThreeStar;
inline constexpr LevelState S4 = LevelState::FourStar;
inline constexpr LevelState S6 = LevelState::SixStar;

} // namespace PersistenceTesting

namespace Korvane::SavedData {
// Readable failure messages for slot arrays.
inline void PrintTo(LevelState state, std::ostream* os) { *os << ToString(state); }
} // namespace Korvane::SavedData

/*
 * Keeps one in-memory array of level states and moves it between the local files, the cloud text
 * and the leaderboard. Load takes the progress file or its backup, fits the slots to the build,
 * keeps the copy with the larger total, merges the cloud if asked, and falls back to Reset.
 * SetStar raises single slots and hands over to Save, which writes the file, copies it to the
 * backup, reports the total and then pushes the cloud text. The store is absent until loading,
 * merging or resetting fills it, so the methods that use it check for that first.
 */
#include "game/progress/GameProgress.h"

#include <algorithm>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <variant>

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/SceneManager.h"
#include "services/cloud/CloudGames.h"
#include "engine/platform/Paths.h"
#include "helper/file_utils/GameSaveArray.h"
#include "helper/file_utils/GameSaveFile.h"
#include "helper/file_utils/NrbfStream.h"
#include "services/KyxSDKManager.h"

namespace Korvane::SavedData {
namespace {

using GameHelper::FileUtils::EnumArray;
using GameHelper::FileUtils::GameSaveArray;
using GameHelper::FileUtils::GameSaveFile;

constexpr std::string_view Prefix = "<GameProgress> ";
// Scenes before level 0 in the build list: entry, logo, menu and one unused.
constexpr int ScenesBeforeFirstLevel = 4;

const char* TrueFalse(bool value) { return value ? "True" : "False"; }

void LogError(const std::string& text) { Engine::Log::Error(std::string(Prefix) + text); }

// The level states of a decoded progress file; no value, and `problem`
// says why, when element 0 is not an array of level states.
std::optional<GameProgress::States> ToStates(const GameSaveArray& save, const std::string& fileName,
                                             std::string& problem) {
    // Must come before front() below, which is undefined on an empty vector.
    if (save.AllSaveVar.empty()) {
        problem = fileName + " holds no values";
        return std::nullopt;
    }
    const auto* array = std::get_if<EnumArray>(&save.AllSaveVar.front());
    if (!array) {
        problem = fileName + ": its first value is not a list of level states";
        return std::nullopt;
    }
    // The array holds plain integers, so the recorded type name is what tells level states from
    // another enumeration's array.
    if (array->TypeName != LevelStateTypeName) {
        problem = fileName + ": its first value is a list of " + array->TypeName + ", not of level states";
        return std::nullopt;
    }
    GameProgress::States states;
    states.reserve(array->Values.size());
    for (std::size_t i = 0; i < array->Values.size(); ++i) {
        const int32_t value = array->Values[i];
        // Checked before the cast, so no number outside 0 to 7 enters the store. One bad slot
        // rejects the whole array, which lets ReadStored turn to the backup instead of using half
        // a file.
        if (!IsLevelStateValue(value)) {
            problem = fileName + ": slot " + std::to_string(i) + " holds " + std::to_string(value) +
                      ", which is no level state";
            return std::nullopt;
        }
        states.push_back(static_cast<LevelState>(value));
    }
    return states;
}

// Reads a progress file through the save-file code (with its log lines),
// keeping the reason of a failure for the caller.
std::optional<GameProgress::States> ReadProgressFile(const std::string& fileName, std::string& problem) {
    std::optional<GameSaveArray> save;
    {
        Engine::Log::Capture capture;
        save = GameSaveFile::Load(fileName);
        if (!save) {
            problem = fileName + " cannot be read";
            // The last captured line starting with "Error : " replaces the general reason;
            // substr(8) drops exactly that prefix.
            for (const auto& entry : capture.Entries())
                if (entry.text.rfind("Error : ", 0) == 0) problem = fileName + ": " + entry.text.substr(8);
        }
    }
    if (!save) return std::nullopt;
    return ToStates(*save, fileName, problem);
}

bool Exists(std::string_view fileName) {
    std::error_code ec;
    // The error_code overload does not throw; a folder that cannot be queried counts as a missing
    // file.
    return std::filesystem::exists(Engine::Paths::PersistentDataPath() / fileName, ec);
}

} // namespace

const std::optional<GameProgress::States>& GameProgress::StarsReceived() { return _starsReceived; }

GameProgress::States GameProgress::FitToBuild(const States& stored, int totalLevels) {
    // Clamped before the cast, because a negative count would turn into a huge unsigned size.
    const std::size_t build = static_cast<std::size_t>(std::max(totalLevels, 1));
    States result(std::max(build, stored.size()), LevelState::Locked);
    // Slots this build has no level for stay in the array but count for nothing.
    const std::size_t kept = std::min(build, stored.size());
    // With 5 build slots, 3 stored ones give 5 slots, the last two Locked; 7 stored ones give 7
    // slots, of which only the first 5 are copied.
    std::copy(stored.begin(), stored.begin() + static_cast<std::ptrdiff_t>(kept), result.begin());
    return result;
}

void GameProgress::Log(const std::string& text) { Engine::Log::Info(std::string(Prefix) + text); }

int GameProgress::BuildSlotCount() {
    // Without a running world there is no scene list to count, so the count given to the last Load
    // stands in.
    if (!Engine::Runtime::HasCurrent()) return _lastTotalLevels;
    // A list of 54 scenes gives 54 - 4 + 1 = 51 slots: 50 levels and the spare one at the end.
    return std::max(1, Engine::SceneManager::sceneCountInBuildSettings() - ScenesBeforeFirstLevel + 1);
}

GameProgress::StoredProgress GameProgress::ReadStored() {
    StoredProgress result;
    const std::string fileName(FileName);
    const std::string backupName(BackupFileName);
    const bool fileExists = Exists(fileName);
    std::string problem;
    // The missing file goes through the reader too: that is where a first
    // start logs that there is no file yet.
    if (auto states = ReadProgressFile(fileName, problem)) {
        result.Source = StoredProgress::Origin::ProgressFile;
        result.Slots = std::move(*states);
        return result;
    }
    // Filled in even if the backup is then read, because Load logs it as the reason for using the
    // backup.
    result.Problem = fileExists ? problem : fileName + " does not exist";
    const bool backupExists = Exists(backupName);
    if (backupExists) {
        std::string backupProblem;
        if (auto states = ReadProgressFile(backupName, backupProblem)) {
            result.Source = StoredProgress::Origin::Backup;
            result.Slots = std::move(*states);
            return result;
        }
        result.Problem += "; " + backupProblem;
    }
    // One existing but unreadable file is enough for Unreadable; NoSave needs both to be absent,
    // so a damaged save is not mistaken for a first start.
    result.Source = fileExists || backupExists ? StoredProgress::Origin::Unreadable : StoredProgress::Origin::NoSave;
    return result;
}

void GameProgress::Load(int totalLevels, bool useCloud) {
    totalLevels = std::max(1, totalLevels);
    _lastTotalLevels = totalLevels;
    Log("Loading!");
    // Leftovers are cleared here and not in ReadStored, which has to leave the data folder
    // unchanged.
    GameSaveFile::RemoveInterruptedSave(std::string(FileName));
    GameSaveFile::RemoveInterruptedSave(std::string(BackupFileName));
    const StoredProgress stored = ReadStored();
    using Origin = StoredProgress::Origin;
    const std::string fileName(FileName);
    const std::string backupName(BackupFileName);
    if (stored.Source == Origin::Backup) {
        // The backup holds the last completed save too: put it back in place,
        // keeping the damaged file aside.
        Log("The progress was taken from " + backupName + " (" + stored.Problem + ")");
        // The order matters: the damaged file has to be moved away before the backup is copied to
        // its name, or the copy would take its place.
        GameSaveFile::SetAside(fileName);
        GameSaveFile::CreateLastSaveFileCopy(backupName, fileName);
    } else if (stored.Source == Origin::Unreadable) {
        LogError("No saved progress could be read (" + stored.Problem + ")");
        // Both names are freed before Reset or a cloud merge further down writes new files under
        // them.
        GameSaveFile::SetAside(fileName);
        GameSaveFile::SetAside(backupName);
    }
    Log(std::string("Use Cloud? ") + TrueFalse(useCloud));

    if (stored.Source == Origin::ProgressFile || stored.Source == Origin::Backup) {
        Engine::Log::Info("Has Local Save");
        // Fitted before the totals are compared, so slots beyond the build add nothing to the
        // loaded side. On equal totals the store in memory stays.
        States loaded = FitToBuild(stored.Slots, totalLevels);
        // A later load never throws away progress made during this run.
        if (!_starsReceived || GetStarsNumber(*_starsReceived) < GetStarsNumber(loaded))
            _starsReceived = std::move(loaded);
    }
    if (useCloud) {
        Log("Calling Cloud Storage Load");
        UpdatedFromCloud();
    }
    // Reached with no store after a first start whose cloud text brought no progress. The tests
    // run left to right, so front() is called only on a non-empty array. Reset also saves, so the
    // files exist afterwards.
    if (!_starsReceived || _starsReceived->empty() || _starsReceived->front() == LevelState::Locked)
        Reset(totalLevels);
}

void GameProgress::Save(bool useCloud) {
    // UpdatedFromCloud can get here with no store at all; returning keeps an empty array from
    // being written or pushed.
    if (!_starsReceived) return;
    Log("Saving locally");
    const std::string fileName(FileName);
    std::vector<int32_t> values;
    values.reserve(_starsReceived->size());
    for (const LevelState state : *_starsReceived) values.push_back(static_cast<int32_t>(state));
    const GameSaveArray save({EnumArray{std::string(LevelStateTypeName), std::move(values)}});
    // On failure the backup still holds the previous completed save, and neither the leaderboard
    // nor the cloud hears of progress that is not on disk.
    if (!GameSaveFile::Save(fileName, save)) {
        LogError("The progress could not be saved");
        return;
    }
    // The backup is taken from the file just written, so that both hold the
    // last completed save and damage to either one loses nothing.
    GameSaveFile::CreateLastSaveFileCopy(fileName, std::string(BackupFileName));

    const int total = GetStarsNumber(*_starsReceived);
    ReportLeaderboard(total <= 2 ? total : total - 2);
    Log(std::string("Use Cloud? ") + TrueFalse(useCloud));
    if (!useCloud) {
        Log("Haven't save for cloud");
        return;
    }
    Log("Saving to Cloud");
    const std::string cloudForm = ToCloudForm(*_starsReceived);
    Log("Save String: " + cloudForm);
    Engine::CloudGames::SetString(std::string(CloudKey), cloudForm);
}

void GameProgress::UpdatedFromCloud() {
    Log("Update From " + Engine::CloudGames::PlayerName() + "'s Cloud id: " + Engine::CloudGames::PlayerId());
    const std::string text = Engine::CloudGames::GetString(std::string(CloudKey));
    Engine::Log::Info(text);
    std::string error;
    // An empty cloud text is no error: it parses as a single Locked slot with a total of 0, so it
    // cannot beat local progress.
    const std::optional<States> cloud = FromCloudForm(text, error);
    if (!cloud) {
        LogError("The cloud progress is not used: " + error);
        return;
    }
    const int cloudTotal = GetStarsNumber(*cloud);
    Log("Total Stars In Cloud " + std::to_string(cloudTotal));
    const int localTotal = GetStarsNumber(_starsReceived);
    ReportLeaderboard(localTotal);
    Log("Total Stars In local " + std::to_string(localTotal));
    // One copy wins as a whole; slots are not merged one by one. A cloud total of 12 replaces a
    // local 9, while 9 against 9 keeps the local store and pushes it.
    if (localTotal < cloudTotal) {
        Engine::Log::Info("Override Local with Cloud");
        _starsReceived = FitToBuild(*cloud, BuildSlotCount());
        // The cloud already holds this progress, so only the local files need writing.
        Save(false);
    } else {
        Save(true);
    }
}

void GameProgress::Reset(int levelCount) {
    States states(static_cast<std::size_t>(std::max(1, levelCount)), LevelState::Locked);
    // Slot 0 has to be unlocked here, since Load treats a store with a locked first slot as
    // unusable and would reset it again.
    states.front() = LevelState::ZeroStar;
    _starsReceived = std::move(states);
    Save(false);
}

void GameProgress::SetStar(int index, int star, bool usingCloud) {
    if (!_starsReceived || index < 0 || static_cast<std::size_t>(index) >= _starsReceived->size()) {
        LogError("There is no level slot " + std::to_string(index) + " to store stars in");
        return;
    }
    // The limit works out as 7 - 1 = 6. Beyond it ToLevelState would make a value outside the
    // enumeration, which ToStates refuses when the file is read back.
    if (star > ToStarCount(LevelState::SixStar)) {
        LogError(std::to_string(star) + " stars for level " + std::to_string(index) + " is more than a level can earn");
        return;
    }
    States& states = *_starsReceived;
    LevelState& slot = states[static_cast<std::size_t>(index)];
    // Locked counts as -1 star, so even a result of 0 stars turns a Locked slot into ZeroStar.
    // With OneStar stored, 3 stars give 1 < 3 and the slot becomes 3 + 1 = 4, ThreeStar; a later 2
    // changes nothing.
    if (ToStarCount(slot) < star) {
        slot = ToLevelState(star);
        Log("Saved : " + ToString(slot) + " for Level " + std::to_string(index));
    }
    const auto next = static_cast<std::size_t>(index) + 1;
    // Only a Locked neighbour is touched, so replaying a level keeps what was earned in the next
    // one. The bounds test covers the last slot, which has no successor.
    if (star >= 1 && next < states.size() && states[next] == LevelState::Locked) states[next] = LevelState::ZeroStar;
    Engine::Log::Error(TrueFalse(usingCloud));
    Save(usingCloud);
}

bool GameProgress::LevelUnlocked(int level) { return GetState(level) != LevelState::Locked; }

LevelState GameProgress::GetState(int index) {
    if (!_starsReceived || index < 0 || static_cast<std::size_t>(index) >= _starsReceived->size())
        return LevelState::Locked;
    return (*_starsReceived)[static_cast<std::size_t>(index)];
}

int GameProgress::GetStarsNumber(const std::optional<States>& states) { return states ? GetStarsNumber(*states) : 0; }

int GameProgress::GetStarsNumber(const States& states) {
    int total = 0;
    // Adds the enumeration's numbers, not the stars: ThreeStar, ZeroStar, Locked gives 4 + 1 + 0 =
    // 5. Unlocking a level therefore raises the total even before a star is earned in it.
    for (const LevelState state : states) total += static_cast<int>(state);
    return total;
}

std::string GameProgress::ToCloudForm(const States& states) {
    std::string text;
    for (const LevelState state : states) text += ToString(state) + "-";
    // Drops the dash after the last name. The test is needed because pop_back on an empty string
    // is undefined.
    if (!text.empty()) text.pop_back();
    return text;
}

std::optional<GameProgress::States> GameProgress::FromCloudForm(std::string_view text, std::string& error) {
    std::vector<std::string_view> pieces;
    for (std::size_t start = 0;;) {
        const std::size_t dash = text.find('-', start);
        pieces.push_back(text.substr(start, dash == std::string_view::npos ? std::string_view::npos : dash - start));
        // Tested inside the loop, so an oversized text is given up at piece 4097 instead of being
        // split to its end.
        if (pieces.size() > MaxCloudSlots) {
            error = "it has more than " + std::to_string(MaxCloudSlots) + " slots";
            return std::nullopt;
        }
        if (dash == std::string_view::npos) break;
        start = dash + 1;
    }
    // Sized by all pieces, empty ones included, so the slots left over after filling stay Locked.
    States states(pieces.size(), LevelState::Locked);
    std::size_t filled = 0;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        if (pieces[i].empty()) continue;
        const std::optional<LevelState> state = ParseLevelState(pieces[i]);
        if (!state) {
            error = "piece " + std::to_string(i + 1) + " '" + std::string(pieces[i].substr(0, 40)) +
                    "' is not a level state";
            return std::nullopt;
        }
        // "ThreeStar--OneStar" has three pieces and gives ThreeStar, OneStar, Locked. The write
        // position never passes i, so it stays inside the array.
        states[filled++] = *state;
    }
    return states;
}

void GameProgress::SetLeaderboardReporter(LeaderboardReporter reporter) { _leaderboardReporter = std::move(reporter); }

void GameProgress::ReportLeaderboard(int progress) {
    const std::string id(LeaderboardId);
    if (_leaderboardReporter) {
        _leaderboardReporter(id, progress);
        return;
    }
    // The bridge lives in the running world; tools without one have no leaderboard.
    if (!Engine::Runtime::HasCurrent()) return;
    try {
        KyxSDK::KyxSDKManager::SetLeaderboardsProgress(id, progress);
    } catch (const std::exception& e) {
        // The progress is already on disk; a missing bridge must not stop the cloud copy.
        LogError(std::string("The leaderboard progress could not be sent: ") + e.what());
    }
}

// Only the store goes; the last slot count and the leaderboard reporter stay. With nothing left to
// compare against, the next Load takes the file's progress whatever its total.
void GameProgress::Unload() { _starsReceived.reset(); }

} // namespace Korvane::SavedData

#pragma once
// The player's star progress: one LevelState per level plus one spare slot at
// the end, kept for the whole run, loaded from "progress.ank" on first use,
// written back after every change, and merged with the copy in the cloud
// variable "save" (the copy with the larger progress total wins).
//
// After each successful save the new file is copied to "Backup_progress.ank",
// so both files hold the last completed save. When "progress.ank" cannot be
// read at load time, the progress comes from the backup, which is copied back
// in place; a file that cannot be read is set aside as "<name>.bad", never
// overwritten. Temporary files of interrupted saves go at the next load.
//
// Every log line goes through Log(): "<GameProgress> " + text, information
// level, except the few the game has always written bare.

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "game/progress/LevelState.h"

namespace Korvane::SavedData {

class GameProgress {
public:
    GameProgress() = delete;

    static constexpr std::string_view FileName = "progress.ank";
    static constexpr std::string_view BackupFileName = "Backup_progress.ank";
    static constexpr std::string_view CloudKey = "save";
    static constexpr std::string_view LeaderboardId = "rovalquin";
    // More pieces than this in the cloud text is not progress of this game.
    static constexpr std::size_t MaxCloudSlots = 4096;

    using States = std::vector<LevelState>;

    // One slot per level plus one; absent until first loaded.
    static const std::optional<States>& StarsReceived();

    // Reads the file (or its backup), keeps whichever of it and the current
    // store has more progress, merges the cloud when `useCloud`, and resets
    // the store when nothing usable was found or slot 0 is locked.
    static void Load(int totalLevels, bool useCloud);
    // The cloud merge: the cloud text wins only with a larger total (then it
    // is saved locally only); otherwise the local store is saved and pushed.
    // A cloud text that is not progress changes nothing.
    static void UpdatedFromCloud();
    // `levelCount` slots (at least one), slot 0 unlocked; saved locally.
    static void Reset(int levelCount);
    // Records `star` stars (0 to 6) for slot `index`; never lowers a stored
    // result; one star or more unlocks the next slot. Saves in every case
    // where the slot exists.
    static void SetStar(int index, int star, bool usingCloud);
    // Slot `level` exists and is not Locked.
    static bool LevelUnlocked(int level);
    // The state of a slot; Locked for a slot the store does not have.
    static LevelState GetState(int index);

    static constexpr int ToStarCount(LevelState state) { return static_cast<int>(state) - 1; }
    static constexpr LevelState ToLevelState(int stars) { return static_cast<LevelState>(stars + 1); }
    // The sum of the slots' numbers (each unlocked level counts its stars
    // plus one); 0 for an absent store.
    static int GetStarsNumber(const std::optional<States>& states);
    static int GetStarsNumber(const States& states);

    // A stored array as this build uses it: max(totalLevels, stored) slots,
    // the first min(totalLevels, stored) taken from `stored`, the rest Locked
    // (slots beyond the build stay in the array but hold nothing).
    static States FitToBuild(const States& stored, int totalLevels);

    // The cloud form: member names joined by "-" ("ThreeStar-OneStar-Locked").
    static std::string ToCloudForm(const States& states);
    // The states of a cloud text: one slot per "-"-separated piece, filled
    // from the front with the non-empty pieces. No value, and `error` says
    // why, when a piece is not a level state or there are too many pieces.
    static std::optional<States> FromCloudForm(std::string_view text, std::string& error);

    // What the data folder holds, read without changing anything (the game's
    // Load and `korvane progress` both start from this).
    struct StoredProgress {
        enum class Origin {
            NoSave,       // neither file exists: a first start
            ProgressFile, // "progress.ank" was read
            Backup,       // "progress.ank" is missing or unreadable; the backup was read
            Unreadable,   // something is there but nothing could be read
        };
        Origin Source = Origin::NoSave;
        States Slots;         // as stored, not resized to the build
        std::string Problem;  // why "progress.ank" was not used, when it was not
    };
    static StoredProgress ReadStored();

    // Where the leaderboard progress goes: the publisher services bridge,
    // unless replaced (an empty function restores the bridge).
    using LeaderboardReporter = std::function<void(const std::string& rankingId, int progress)>;
    static void SetLeaderboardReporter(LeaderboardReporter reporter);

    // Forgets the store, as a restart of the game does.
    static void Unload();

private:
    static void Save(bool useCloud);
    static void Log(const std::string& text);
    static void ReportLeaderboard(int progress);
    // The slot count the running build needs (scenes - 4 + 1, at least 1).
    static int BuildSlotCount();

    static inline std::optional<States> _starsReceived;
    // The slot count of the last Load, for merges made without a running world.
    static inline int _lastTotalLevels = 1;
    static inline LeaderboardReporter _leaderboardReporter;
};

} // namespace Korvane::SavedData

// The star progress: first start, recording results, the unlock rule, the
// leaderboard values, the cloud merge, and what a damaged file does.

#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "services/cloud/CloudGames.h"
#include "game/progress/GameProgress.h"
#include "tests/persistence/PersistenceFixture.h"

using namespace PersistenceTesting;
using Engine::CloudGames;
using Engine::LogLevel;
using Engine::Log;

namespace {

// Exercises GameProgress without a world or a manager. In the expected totals a slot counts Locked
// 0, ZeroStar 1, OneStar 2, TwoStar 3, ThreeStar 4, FourStar 5 and SixStar 7, and these sums
// decide which store wins a merge and what the leaderboard gets.
class GameProgressTest : public PersistenceTest {
protected:
    // Starts a run from `states` on disk, without the cloud.
    void LoadFrom(const States& states, int totalLevels) {
        // Writing comes first because the load reads this file. A store still in memory could win
        // over it, so tests that loop over cases call Restart beforehand.
        WriteProgress(states);
        GameProgress::Load(totalLevels, false);
        // A failed ASSERT in a helper leaves the helper only; the calling test carries on.
        ASSERT_TRUE(GameProgress::StarsReceived());
        // Drops what the load itself may have reported, so that tests see just the values sent by
        // their own steps.
        Leaderboard.clear();
    }
    // Needs a loaded store, since it dereferences the optional without checking it.
    const States& Store() const { return *GameProgress::StarsReceived(); }
};

TEST_F(GameProgressTest, FirstStartUnlocksOnlyTheTutorialAndWritesTheFile) {
    Log::Capture cap;
    GameProgress::Load(4, false);

    ASSERT_TRUE(GameProgress::StarsReceived());
    EXPECT_EQ(Store(), (States{Z, L, L, L}));
    EXPECT_EQ(StoredProgress(), Store());
    EXPECT_EQ(StoredProgress("Backup_progress.ank"), Store()) << "the backup follows every save";
    EXPECT_TRUE(HasLine(cap, LogLevel::Info, "<GameProgress> Loading!"));
    EXPECT_TRUE(cap.Contains("<GameProgress> Use Cloud? False"));
    EXPECT_TRUE(cap.Contains("<GameProgress> Saving locally"));
    EXPECT_TRUE(cap.Contains("<GameProgress> Haven't save for cloud"));
    EXPECT_FALSE(cap.Contains("Has Local Save"));
    // Reading the cloud variable shows that the local save left it untouched, beyond what the log
    // lines claim.
    EXPECT_EQ(CloudGames::GetString("save"), "") << "a save without the cloud wrote the cloud";
}

TEST_F(GameProgressTest, ALaterRunReadsTheFileAndAdaptsItToTheBuild) {
    struct Case {
        const char* what;
        States onDisk;
        int totalLevels;
        States expected;
    };
    // In the second case the file has five slots for a build of three: slot 3 was locked already,
    // and slot 4 loses its OneStar but keeps its place. In the third, a locked slot 0 discards the
    // whole file, even the ThreeStar slots after it.
    const std::vector<Case> cases = {
        {"fewer slots than the build: the new ones are locked", {S3, Z}, 4, {S3, Z, L, L}},
        {"more slots than the build: the extra ones stay but read Locked", {S3, S2, Z, L, S1}, 3, {S3, S2, Z, L, L}},
        {"slot 0 locked: a fresh start", {L, S3, S3}, 3, {Z, L, L}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Without a restart the store of the previous case would compete with the file written
        // next.
        Restart();
        WriteProgress(c.onDisk);
        Log::Capture cap;
        GameProgress::Load(c.totalLevels, false);
        EXPECT_EQ(Store(), c.expected);
        EXPECT_TRUE(HasLine(cap, LogLevel::Info, "Has Local Save")) << "this line has no prefix";
    }
}

TEST_F(GameProgressTest, ALaterLoadKeepsWhicheverStoreHasMoreProgress) {
    LoadFrom({Z, L, L}, 3);
    // ThreeStar in slot 0 also opens slot 1.
    GameProgress::SetStar(0, 3, false); // total now 4 + 1
    WriteProgress({S1, L, L});          // an older, smaller file
    // There is no Restart before this load, so the store in memory, 5, is weighed against the
    // file, 2, and memory stays.
    GameProgress::Load(3, false);
    EXPECT_EQ(Store(), (States{S3, Z, L}));

    // Now the file counts 4 + 4 + 3 = 11 against 5 in memory, so the file is taken.
    WriteProgress({S3, S3, S2});
    GameProgress::Load(3, false);
    EXPECT_EQ(Store(), (States{S3, S3, S2}));
}

TEST_F(GameProgressTest, SetStarRecordsResultsAndUnlocksOnlyAfterAStar) {
    struct Case {
        const char* what;
        States before;
        int index;
        int star;
        States after;
        const char* savedLine; // nullptr: no change is logged
    };
    // The first case walks the whole rule: slot 3 rises from OneStar to TwoStar and slot 4 turns
    // from Locked to ZeroStar, while slot 5 stays locked because only the direct neighbour opens.
    // Zero stars are recorded on a locked slot, yet they open nothing further.
    const std::vector<Case> cases = {
        {"2 stars over 1", {S3, S3, S3, S1, L, L}, 3, 2, {S3, S3, S3, S2, Z, L}, "Saved : TwoStar for Level 3"},
        {"0 stars on a locked slot opens it but not the next", {Z, L, L}, 1, 0, {Z, Z, L}, "Saved : ZeroStar for Level 1"},
        {"0 stars on an open slot changes nothing", {Z, L, L}, 0, 0, {Z, L, L}, nullptr},
        {"1 star never lowers 3", {S3, Z, L}, 0, 1, {S3, Z, L}, nullptr},
        {"a Rush Hour run stores six", {S3, Z, L}, 0, 6, {S6, Z, L}, "Saved : SixStar for Level 0"},
        {"an opened next slot keeps its stars", {S1, S2, L}, 0, 3, {S3, S2, L}, "Saved : ThreeStar for Level 0"},
        {"the last slot has no next one", {S3, Z}, 1, 1, {S3, S1}, "Saved : OneStar for Level 1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Restart();
        LoadFrom(c.before, static_cast<int>(c.before.size()));
        // LoadFrom has just written this file. With it gone, a readable file after SetStar can
        // only come from SetStar's own save.
        std::filesystem::remove(PathOf("progress.ank"));
        Log::Capture cap;
        GameProgress::SetStar(c.index, c.star, false);
        EXPECT_EQ(Store(), c.after);
        EXPECT_EQ(StoredProgress(), c.after) << "the file is written whether or not anything changed";
        if (c.savedLine) EXPECT_TRUE(cap.Contains(LogLevel::Info, std::string("<GameProgress> ") + c.savedLine));
        else EXPECT_FALSE(cap.Contains("Saved : "));
        // The line echoes the cloud argument: False here, True in the test that saves with the
        // cloud.
        EXPECT_TRUE(HasLine(cap, LogLevel::Error, "False"));
    }
}

TEST_F(GameProgressTest, SetStarRefusesSlotsAndStarsTheStoreCannotHold) {
    LoadFrom({S3, Z, L}, 3);
    // The raw bytes are kept so that even a rewrite with other contents would be noticed.
    const auto bytes = Bytes("progress.ank");
    Log::Capture cap;
    // Three slots allow the indices 0 to 2, so 3 is the first one past the end. The calls below
    // try an index under the range and a star count above six, on a slot that exists.
    GameProgress::SetStar(3, 1, false);
    GameProgress::SetStar(-1, 1, false);
    GameProgress::SetStar(1, 7, false);
    EXPECT_EQ(Store(), (States{S3, Z, L}));
    EXPECT_EQ(Bytes("progress.ank"), bytes);
    // An actual save would log further lines with the same prefix, so exactly three means that the
    // refusals returned before saving.
    EXPECT_EQ(cap.Count("<GameProgress> "), 3) << "each refusal is logged, nothing saved";

    // With nothing loaded, a result is dropped rather than starting a store of its own, which
    // might later compete with the real one.
    GameProgress::Unload();
    GameProgress::SetStar(0, 1, false); // nothing loaded yet
    EXPECT_FALSE(GameProgress::StarsReceived());
}

TEST_F(GameProgressTest, SaveSendsTheLeaderboardTotalLessTwoAboveTwo) {
    struct Case {
        States states;
        int total;
        int sent;
    };
    // Totals up to 2 are sent as they are and larger ones less 2, so the value sent drops from 2
    // to 1 when the total grows from 2 to 3. The last case counts 4 + 4 + 2 = 10 and sends 8.
    const std::vector<Case> cases = {
        {{Z}, 1, 1}, {{S1}, 2, 2}, {{S2}, 3, 1}, {{S3, S3, S1}, 10, 8},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.total);
        Restart();
        LoadFrom(c.states, static_cast<int>(c.states.size()));
        ASSERT_EQ(GameProgress::GetStarsNumber(Store()), c.total);
        // Zero stars cannot improve an open slot, so the total checked above is still the one
        // being saved.
        GameProgress::SetStar(0, 0, false); // no change; saves anyway
        // One save sends one value; what the load sent was cleared in LoadFrom.
        ASSERT_EQ(Leaderboard.size(), 1u);
        EXPECT_EQ(Leaderboard[0].first, "rovalquin");
        EXPECT_EQ(Leaderboard[0].second, c.sent);
    }
}

TEST_F(GameProgressTest, SavingWithTheCloudWritesTheCloudForm) {
    LoadFrom({S3, S1, Z, L}, 4);
    Log::Capture cap;
    // Slot 2 is already at ZeroStar, so nothing changes, and still the text of all four slots goes
    // to the cloud.
    GameProgress::SetStar(2, 0, true);
    EXPECT_EQ(CloudGames::GetString("save"), "ThreeStar-OneStar-ZeroStar-Locked");
    EXPECT_TRUE(cap.Contains("<GameProgress> Saving to Cloud"));
    EXPECT_TRUE(cap.Contains("<GameProgress> Save String: ThreeStar-OneStar-ZeroStar-Locked"));
    EXPECT_TRUE(HasLine(cap, LogLevel::Error, "True"));

    Restart(); // the cloud variable lives in the cloud, not in this run
    EXPECT_EQ(CloudGames::GetString("save"), "ThreeStar-OneStar-ZeroStar-Locked");
}

TEST_F(GameProgressTest, CloudFormReadsNamesNumbersAndSkipsEmptyPieces) {
    struct Case {
        std::string text;
        States expected;
    };
    // An empty piece does not hold its place: the named pieces move up and the gap is made up with
    // Locked at the end. "ThreeStar--OneStar" has three pieces and gives ThreeStar, OneStar,
    // Locked. Numbers are state values, not star counts, so 4 is ThreeStar, 2 is OneStar and 0 is
    // Locked.
    const std::vector<Case> cases = {
        {"ThreeStar-ZeroStar", {S3, Z}},
        {"", {L}},
        {"ThreeStar--OneStar", {S3, S1, L}},
        {"-SixStar-", {S6, L, L}},
        {"4-2-0", {S3, S1, L}},
        {"FourStar", {S4}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        std::string error;
        const auto states = GameProgress::FromCloudForm(c.text, error);
        // Stops before the dereference below, and prints the parser's own reason if there is no
        // result.
        ASSERT_TRUE(states) << error;
        EXPECT_EQ(*states, c.expected);
    }
    EXPECT_EQ(GameProgress::ToCloudForm({S3, S1, Z, L}), "ThreeStar-OneStar-ZeroStar-Locked");
    std::string error;
    // Writing and reading back has to return the same slots, Locked ones at the end included.
    EXPECT_EQ(GameProgress::FromCloudForm(GameProgress::ToCloudForm({S6, S4, S2, Z, L}), error),
              (States{S6, S4, S2, Z, L}));
}

TEST_F(GameProgressTest, CloudWithMoreProgressReplacesLocalAndIsNotWrittenBack) {
    LoadFrom({Z, L, L}, 3);
    // The cloud counts 4 + 1 = 5 against 1. It names two slots for a build of three, so the third
    // is filled with Locked.
    CloudGames::SetString("save", "ThreeStar-ZeroStar");
    Log::Capture cap;
    GameProgress::UpdatedFromCloud();

    EXPECT_EQ(Store(), (States{S3, Z, L}));
    EXPECT_EQ(StoredProgress(), Store());
    // A write-back would have added the third slot, making the text "ThreeStar-ZeroStar-Locked".
    EXPECT_EQ(CloudGames::GetString("save"), "ThreeStar-ZeroStar") << "the cloud was written";
    EXPECT_TRUE(HasLine(cap, LogLevel::Info, "Override Local with Cloud"));
    EXPECT_TRUE(cap.Contains("<GameProgress> Total Stars In Cloud 5"));
    EXPECT_TRUE(cap.Contains("<GameProgress> Total Stars In local 1"));
    EXPECT_TRUE(HasLine(cap, LogLevel::Info, "ThreeStar-ZeroStar")) << "the raw cloud text is logged";
    // The merge reports the local total as it is, then the save its own value.
    EXPECT_EQ(Leaderboard, (std::vector<std::pair<std::string, int>>{{"rovalquin", 1}, {"rovalquin", 3}}));
}

TEST_F(GameProgressTest, SlotsBeyondTheBuildCountForNothingLocallyOrFromTheCloud) {
    // A 7-slot file on a 5-slot build: the two extra slots are kept Locked,
    // so the total, the leaderboard and the cloud text see only the build.
    WriteProgress({S3, S3, S3, S3, S6, S6, S6});
    // The build's own slots count 4 * 4 + 7 = 23. Had slots 5 and 6 kept their SixStar, the total
    // would be 37 and the leaderboard would get 35 instead of 21.
    GameProgress::Load(5, false);
    EXPECT_EQ(Store(), (States{S3, S3, S3, S3, S6, L, L}));
    EXPECT_EQ(GameProgress::GetStarsNumber(Store()), 23);
    Leaderboard.clear();
    // Changes nothing in slot 0; it is called for the save, which sends the leaderboard value and
    // writes the cloud text.
    GameProgress::SetStar(0, 0, true);
    EXPECT_EQ(Leaderboard, (std::vector<std::pair<std::string, int>>{{"rovalquin", 21}}));
    EXPECT_EQ(CloudGames::GetString("save"), "ThreeStar-ThreeStar-ThreeStar-ThreeStar-SixStar-Locked-Locked");

    // A cloud text longer than the build wins only with what the build holds.
    Restart();
    LoadFrom({Z, L, L}, 3);
    // Only the first three pieces count, 2 + 2 + 2 = 6, which still beats the local 1. The two
    // SixStar pieces keep their slots but arrive as Locked.
    CloudGames::SetString("save", "OneStar-OneStar-OneStar-SixStar-SixStar");
    GameProgress::UpdatedFromCloud();
    EXPECT_EQ(Store(), (States{S1, S1, S1, L, L}));
    EXPECT_EQ(StoredProgress(), Store());
}

TEST_F(GameProgressTest, LocalWinsTiesAndEmptyCloudsAndIsPushed) {
    struct Case {
        const char* what;
        States local;
        std::string cloud;
    };
    // The local slots of the first two cases count 2 + 1 = 3. "ZeroStar-OneStar" also counts 3,
    // and a tie stays local. In the last case 4 + 4 + 1 = 9 beats the 7 of a lone SixStar.
    const std::vector<Case> cases = {
        {"empty cloud", {S1, Z, L}, ""},
        {"equal totals", {S1, Z, L}, "ZeroStar-OneStar"},
        {"less in the cloud", {S3, S3, Z}, "SixStar"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Restart();
        LoadFrom(c.local, 3);
        CloudGames::SetString("save", c.cloud);
        GameProgress::UpdatedFromCloud();
        EXPECT_EQ(Store(), c.local);
        EXPECT_EQ(StoredProgress(), c.local);
        // The cloud now holds the local text, so the losing side is overwritten and both agree.
        EXPECT_EQ(CloudGames::GetString("save"), GameProgress::ToCloudForm(c.local));
    }
}

TEST_F(GameProgressTest, CloudTextThatIsNotProgressLeavesEverythingAsItWas) {
    std::string tooMany;
    // The loop runs one step past the limit, so the text has MaxCloudSlots + 1 named pieces, plus
    // an empty one after the last dash.
    for (std::size_t i = 0; i <= GameProgress::MaxCloudSlots; ++i) tooMany += "SixStar-";
    // The texts start with a valid SixStar, 7 against the local 3, so a reader that kept the good
    // part would win the merge and be caught. The bad pieces cover an unknown name, wrong letter
    // case, a number past the last state, a leading space and a plus sign.
    const std::vector<std::string> cases = {
        "SixStar-SixStar-Bogus", "SixStar-sixstar", "SixStar-8", "SixStar- OneStar", "SixStar-+4", tooMany,
    };
    for (const auto& text : cases) {
        // Shortens the very long text in failure messages.
        SCOPED_TRACE(text.substr(0, 40));
        Restart();
        LoadFrom({S1, Z, L}, 3);
        CloudGames::SetString("save", text);
        const auto bytes = Bytes("progress.ank");
        Log::Capture cap;
        GameProgress::UpdatedFromCloud();
        EXPECT_EQ(Store(), (States{S1, Z, L}));
        EXPECT_EQ(Bytes("progress.ank"), bytes);
        EXPECT_EQ(CloudGames::GetString("save"), text);
        // Not even the local total is sent, unlike a merge with readable text, so the refusal
        // comes before any reporting.
        EXPECT_TRUE(Leaderboard.empty());
        EXPECT_TRUE(cap.Contains(LogLevel::Error, "<GameProgress> The cloud progress is not used"));
        EXPECT_FALSE(cap.Contains("Saving locally"));
    }
}

TEST_F(GameProgressTest, LoadWithTheCloudMergesAndABadCloudStillEndsWithAStore) {
    // Four pieces for a build of three: the fourth slot stays in the result as Locked.
    CloudGames::SetString("save", "TwoStar-ZeroStar-Locked-Locked");
    Log::Capture cap;
    GameProgress::Load(3, true);
    EXPECT_TRUE(cap.Contains("<GameProgress> Calling Cloud Storage Load"));
    EXPECT_EQ(Store(), (States{S2, Z, L, L})) << "an empty local store loses to the cloud";

    Restart();
    // The merge above saved to both files. They have to go, or the second load would find that
    // progress instead of having nothing to fall back on.
    std::filesystem::remove(PathOf("progress.ank"));
    std::filesystem::remove(PathOf("Backup_progress.ank"));
    CloudGames::SetString("save", "Nonsense");
    GameProgress::Load(3, true);
    EXPECT_EQ(Store(), (States{Z, L, L})) << "no file and a bad cloud: a fresh start";
}

TEST_F(GameProgressTest, DamageToEitherFileLosesNothingOfTheLastSave) {
    struct Case {
        const char* what;
        std::string damaged;    // the file harmed after the last save
        const char* contents;   // what it then holds; nullptr: it is gone
    };
    // The main file and the backup are harmed in turn, one per case, so the other still holds the
    // last save.
    const std::vector<Case> cases = {
        {"the file overwritten", "progress.ank", "this is not a save file"},
        {"the file cut short", "progress.ank", "\x00\x01\x00\x00"},
        {"the file deleted", "progress.ank", nullptr},
        {"the backup overwritten", "Backup_progress.ank", "garbage"},
        {"the backup deleted", "Backup_progress.ank", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Restart();
        // Removes what the previous case left, above all the set-aside copy, so that a .bad file
        // found later belongs to this case.
        for (const char* name : {"progress.ank", "Backup_progress.ank", "progress.ank.bad"})
            std::filesystem::remove(PathOf(name));
        LoadFrom({S3, Z, L}, 3);
        // TwoStar in slot 1 opens slot 2, which gives the state in `last`. Both files hold it
        // before one of them is harmed.
        GameProgress::SetStar(1, 2, false); // the last completed save
        const States last = {S3, S2, Z};
        if (c.contents) WriteBytes(c.damaged, c.contents);
        else std::filesystem::remove(PathOf(c.damaged));

        // Drops the store in memory; otherwise it could hide a failed recovery from disk.
        Restart();
        Log::Capture cap;
        GameProgress::Load(3, false);
        EXPECT_EQ(Store(), last);
        // The load itself has repaired the main file, before any further save.
        EXPECT_EQ(StoredProgress(), last) << "the file is whole again";
        // A deleted file leaves nothing to set aside, and a harmed backup is not needed while the
        // main file reads well, so these checks apply to a damaged main file alone.
        if (c.contents && c.damaged == "progress.ank") {
            EXPECT_TRUE(cap.Contains("<GameProgress> The progress was taken from Backup_progress.ank"));
            const std::string damage = c.contents;
            EXPECT_EQ(Bytes("progress.ank.bad"), std::vector<std::uint8_t>(damage.begin(), damage.end()))
                << "the damaged file is kept aside";
        }
        // The next save puts both files back on the latest state.
        GameProgress::SetStar(2, 1, false);
        EXPECT_EQ(StoredProgress(), (States{S3, S2, S1}));
        EXPECT_EQ(StoredProgress("Backup_progress.ank"), (States{S3, S2, S1}));
    }
}

TEST_F(GameProgressTest, InterruptedSavesLeaveNothingBehindAtTheNextStart) {
    LoadFrom({S3, Z, L}, 3);
    // What a kill between writing and renaming leaves.
    for (const char* name : {"progress.ank.tmp", "Backup_progress.ank.tmp", "setting.ank.tmp"})
        WriteBytes(name, "half a save");
    // Preferences use a hidden name with a varying ending for their temporary file, unlike the
    // fixed .tmp names of the save files.
    WriteBytes(".prefs.json.Ab12Cd", "{\"version\": 1, \"val");
    WriteBytes("notes.tmp", "not ours");
    Restart();
    GameProgress::Load(3, false);
    (void)Korvane::SavedData::GameSettings::ColorBlindMode();
    // The three stores are all used before the check: progress by the load, the settings by the
    // read above, the preferences by this change and its save.
    Engine::Prefs::SetInt("sound", 1);
    Engine::Prefs::Save();
    for (const char* name : {"progress.ank.tmp", "Backup_progress.ank.tmp", "setting.ank.tmp", ".prefs.json.Ab12Cd"})
        EXPECT_FALSE(Exists(name)) << name;
    EXPECT_TRUE(Exists("notes.tmp")) << "only our own leftovers go";
    EXPECT_EQ(Store(), (States{S3, Z, L}));
}

TEST_F(GameProgressTest, ContentsThatAreNotLevelStatesCountAsNoFile) {
    using GameHelper::FileUtils::EnumArray;
    using GameHelper::FileUtils::GameSaveArray;
    struct Case {
        const char* what;
        GameSaveArray save;
    };
    // The files are well formed, so only their contents can rule them out. The other enumeration
    // holds values that would be valid level states, which leaves its type name as the reason. In
    // the last case 4 is a state and 9 is not, and one bad value rejects the whole array.
    const std::vector<Case> cases = {
        {"a switch", GameSaveArray({true})},
        {"a number", GameSaveArray({int32_t{4}})},
        {"no values", GameSaveArray()},
        {"another enumeration", GameSaveArray({EnumArray{"Korvane.CarStatus", {4, 4}}})},
        {"a value outside the states", GameSaveArray({EnumArray{"Korvane.SavedData.LevelState", {4, 9}}})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (const bool withBackup : {false, true}) {
            Restart();
            // The load of the previous round saved a backup as well; left in place, it would be
            // recovered in the round that should have none.
            std::filesystem::remove(PathOf("Backup_progress.ank"));
            if (withBackup) WriteProgress({S2, Z, L}, "Backup_progress.ank");
            ASSERT_TRUE(GameHelper::FileUtils::GameSaveFile::Save("progress.ank", c.save));
            GameProgress::Load(3, false);
            EXPECT_EQ(Store(), withBackup ? (States{S2, Z, L}) : (States{Z, L, L}));
        }
    }
}

TEST_F(GameProgressTest, NothingReadableStartsAfreshAndSaysSo) {
    WriteBytes("progress.ank", "broken");
    WriteBytes("Backup_progress.ank", "broken too");
    Log::Capture cap;
    GameProgress::Load(2, false);
    // With both files unreadable the load still ends with a usable store, the same as on a first
    // start.
    EXPECT_EQ(Store(), (States{Z, L}));
    EXPECT_TRUE(cap.Contains(LogLevel::Error, "<GameProgress> No saved progress could be read"));
    // Both are kept aside, not written over by the fresh start.
    for (const auto& [name, contents] : {std::pair{"progress.ank.bad", "broken"}, {"Backup_progress.ank.bad", "broken too"}})
        EXPECT_EQ(Bytes(name), std::vector<std::uint8_t>(contents, contents + std::strlen(contents))) << name;

    // A missing file with a backup beside it is recovered the same way.
    Restart();
    // The backup alone carries these slots, so finding them after the load means that they were
    // recovered from it.
    WriteProgress({S1, Z}, "Backup_progress.ank");
    std::filesystem::remove(PathOf("progress.ank"));
    GameProgress::Load(2, false);
    EXPECT_EQ(Store(), (States{S1, Z}));
}

TEST_F(GameProgressTest, ProgressSurvivesARestart) {
    GameProgress::Load(4, false);
    GameProgress::SetStar(0, 3, false);
    GameProgress::SetStar(1, 2, false);
    Restart();
    // Shows that the restart really emptied memory, so that the next load has to read the file.
    EXPECT_FALSE(GameProgress::StarsReceived());
    GameProgress::Load(4, false);
    EXPECT_EQ(Store(), (States{S3, S2, Z, L}));
    EXPECT_TRUE(GameProgress::LevelUnlocked(2));
    EXPECT_FALSE(GameProgress::LevelUnlocked(3));
    // The store has slots 0 to 3; an index past the end counts as not unlocked rather than
    // failing.
    EXPECT_FALSE(GameProgress::LevelUnlocked(4));
    // Star counts and state values differ: Locked is state 0 but reads as -1 stars, and 2 stars
    // give TwoStar, while the number 2 in a cloud text means OneStar.
    EXPECT_EQ(GameProgress::ToStarCount(LevelState::Locked), -1);
    EXPECT_EQ(GameProgress::ToLevelState(2), LevelState::TwoStar);
    // Having no store at all counts as 0, less than a fresh start's 1.
    EXPECT_EQ(GameProgress::GetStarsNumber(std::nullopt), 0);
}

} // namespace

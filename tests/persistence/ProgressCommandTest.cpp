// `korvane progress`, run as the real program against data folders that the
// game's own save code prepared.

#include <algorithm>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "game/progress/GameProgress.h"
#include "game/progress/GameSettings.h"
#include "game/stamina/PowerManager.h"
#include "tests/persistence/PersistenceFixture.h"

using namespace PersistenceTesting;
using Korvane::SavedData::GameSettings;

namespace {

// Starts the korvane binary as a child process and checks what its progress command prints and
// returns for a prepared data folder. A test first fills the folder through the game's own save
// classes or with raw bytes, then calls Progress(), which hands that folder and the test assets to
// RunKorvane and gets a CommandRun back. Where the command has to leave the folder alone, the test
// takes Listing() before and after the run and compares the two.
struct CommandRun {
    // Stays -1 when no pipe could be made or the child ended by a signal, so it cannot be mistaken
    // for a real exit code of 0 to 255.
    int exitCode = -1;
    std::string out;
};

// Runs the korvane binary with `args` (no shell), collecting stdout.
CommandRun RunKorvane(const std::vector<std::string>& args) {
    int pipeFds[2];
    if (::pipe(pipeFds) != 0) return {};
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(pipeFds[1], STDOUT_FILENO);
        // The error stream is dropped, so a message the tests find in `out` must have been printed
        // to standard output.
        const int devNull = ::open("/dev/null", O_WRONLY);
        ::dup2(devNull, STDERR_FILENO);
        ::close(pipeFds[0]);
        ::close(pipeFds[1]);
        std::vector<char*> argv;
        std::string binary = KORVANE_BINARY;
        argv.push_back(binary.data());
        // execv wants writable char pointers and `args` is const, so the copies own the bytes and
        // stay alive until the program is replaced.
        std::vector<std::string> copies = args;
        // Taken by reference: a pointer into a loop copy would dangle by the time execv reads it.
        for (auto& a : copies) argv.push_back(a.data());
        argv.push_back(nullptr);
        ::execv(binary.c_str(), argv.data());
        ::_exit(127);
    }
    ::close(pipeFds[1]);
    CommandRun run;
    char buffer[4096];
    // Reads to the end before waiting: a child with more output than the pipe holds would block,
    // and waitpid with it. The end comes because the parent has already closed its own write end.
    for (ssize_t n; (n = ::read(pipeFds[0], buffer, sizeof buffer)) > 0;) run.out.append(buffer, static_cast<size_t>(n));
    ::close(pipeFds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    // A binary that could not be started shows up here as 127, from the child's _exit.
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

class ProgressCommandTest : public PersistenceTest {
protected:
    CommandRun Progress() {
        return RunKorvane({"--data-dir", Data.string(), "--assets", std::string(KORVANE_TEST_FIXTURES) + "/persistence/assets",
                           "progress"});
    }
    // The names in the data folder, to see that the command changed nothing.
    std::vector<std::string> Listing() const {
        // Entries are "relative path:size", with 0 for folders, so a file added, removed, renamed
        // or resized changes the list.
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(Data))
            // The run's log file is no save: every command writes its log there.
            if (entry.path().filename().string().rfind("korvane.log", 0) != 0)
                names.push_back(entry.path().lexically_relative(Data).string() + ":" +
                            std::to_string(entry.is_regular_file() ? entry.file_size() : 0));
        // Directory iteration has no fixed order; without sorting, two equal folders could compare
        // as different.
        std::sort(names.begin(), names.end());
        return names;
    }
};

TEST_F(ProgressCommandTest, ShowsTheStarsSettingsAndStaminaTheGameSaved) {
    // The fixture build has 4 levels: 5 slots.
    GameProgress::Load(5, false);
    GameProgress::SetStar(0, 3, false);
    GameProgress::SetStar(1, 2, false);
    GameProgress::SetStar(2, 5, false);
    GameSettings::SetColorBlindMode(true);
    // Not the 3 points a fresh folder shows, so the printed value must come from the save.
    PowerManager::SavePower(2);
    const auto before = Listing();

    const CommandRun run = Progress();
    EXPECT_EQ(run.exitCode, 0) << run.out;
    // The total is not the 10 stars set. It fits stars plus one for an open slot and 0 for a
    // locked one: 4 + 3 + 6 + 1 + 0 = 14.
    EXPECT_NE(run.out.find("Progress (progress.ank, 5 slots, total 14):"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("slot 0   level 0                ThreeStar  3 stars"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("slot 1   level 1                TwoStar    2 stars"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("slot 2   level 2                FiveStar   5 stars"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("slot 3   level 3                ZeroStar   0 stars"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("slot 4   after the last level   Locked     locked"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("Colour-blind mode: on\n"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("Stamina points: 2\n"), std::string::npos) << run.out;
    EXPECT_EQ(Listing(), before) << "showing the progress changed the data folder";
}

TEST_F(ProgressCommandTest, SlotsBeyondTheBuildShowLocked) {
    // The fixture build has 5 slots; the file has 7.
    WriteProgress({S3, S3, S3, S3, S6, S6, S6});
    const CommandRun run = Progress();
    EXPECT_EQ(run.exitCode, 0) << run.out;
    // By the same count 4 * 4 + 7 + 0 + 0 = 23: the two slots past the build add nothing, though
    // the file holds S6 for them.
    EXPECT_NE(run.out.find("Progress (progress.ank, 7 slots, total 23):"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("slot 4   after the last level   SixStar    6 stars"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("slot 5   not in this build      Locked     locked"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("slot 6   not in this build      Locked     locked"), std::string::npos) << run.out;
}

TEST_F(ProgressCommandTest, AFreshFolderHasNoProgressYetAndStaysEmpty) {
    const CommandRun run = Progress();
    EXPECT_EQ(run.exitCode, 0) << run.out;
    EXPECT_NE(run.out.find("Progress: none saved yet"), std::string::npos) << run.out;
    // "(not set)" tells a default apart from a saved "off".
    EXPECT_NE(run.out.find("Colour-blind mode: off (not set)"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("Stamina points: 3"), std::string::npos) << run.out;
    EXPECT_FALSE(Exists("progress.ank"));
    EXPECT_FALSE(Exists("setting.ank"));
}

TEST_F(ProgressCommandTest, AnUnreadableSaveIsReportedNotShownAsEmpty) {
    WriteBytes("progress.ank", "not a save");
    WriteBytes("setting.ank", "not a save either");
    const auto before = Listing();
    const CommandRun run = Progress();
    EXPECT_EQ(run.exitCode, 1) << run.out;
    EXPECT_NE(run.out.find("Progress: cannot be read: progress.ank:"), std::string::npos) << run.out;
    // Here npos is the wanted result: no slot line may appear at all.
    EXPECT_EQ(run.out.find("slot 0"), std::string::npos) << "unreadable progress shown as slots:\n" << run.out;
    EXPECT_NE(run.out.find("Colour-blind mode: cannot be read: setting.ank"), std::string::npos) << run.out;
    EXPECT_EQ(Listing(), before);
}

TEST_F(ProgressCommandTest, ADamagedFileShowsTheBackupTheGameWouldUse) {
    GameProgress::Load(5, false);
    GameProgress::SetStar(0, 1, false); // writes {S1, Z, ...} to both files
    // Overwrites the main file alone; the backup written by SetStar stays whole.
    WriteBytes("progress.ank", "damaged");
    const auto before = Listing();
    const CommandRun run = Progress();
    // A usable backup counts as success, unlike the unreadable save above, which exits with 1.
    EXPECT_EQ(run.exitCode, 0) << run.out;
    EXPECT_NE(run.out.find("Progress: progress.ank:"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("taken from Backup_progress.ank"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("slot 0   level 0                OneStar    1 star"), std::string::npos) << run.out;
    EXPECT_EQ(Listing(), before) << "showing the progress repaired or moved files";
}

} // namespace

// Saves written on the save thread (the window's way): the caller does not
// wait for the disk, nothing reads a file older than the last save, the
// backup copy follows the save it copies, failures reach the player one frame
// later, and the queue is written out when it is turned off.

#include <chrono>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "engine/platform/BackgroundSaves.h"
#include "engine/platform/SaveFailures.h"
#include "helper/file_utils/NrbfStream.h"
#include "tests/persistence/PersistenceFixture.h"

using namespace PersistenceTesting;
using Engine::BackgroundSaves;
using Engine::SaveFailures;
using GameHelper::FileUtils::GameSaveFile;

namespace {

class BackgroundSavesTest : public PersistenceTest {
protected:
    void SetUp() override {
        PersistenceTest::SetUp();
        SaveFailures::Clear();
        BackgroundSaves::SetEnabled(true);
    }
    void TearDown() override {
        BackgroundSaves::SetEnabled(false);
        SaveFailures::Clear();
        PersistenceTest::TearDown();
    }

    // Holds the save thread until Release(), so that what follows is queued
    // behind it.
    void HoldTheSaveThread() {
        auto released = _release.get_future().share();
        ASSERT_TRUE(BackgroundSaves::Run(
            [released](std::string&, std::string&) {
                released.wait();
                return true;
            },
            {}));
    }
    void Release() { _release.set_value(); }

    static std::vector<std::uint8_t> ProgressBytes(const States& states) {
        return GameHelper::FileUtils::Nrbf::Encode(ProgressSave(states));
    }

private:
    std::promise<void> _release;
};

TEST_F(BackgroundSavesTest, ASaveReturnsBeforeTheDiskAndEveryReadSeesIt) {
    Engine::Prefs::HasKey("sound"); // read the store now: reading it waits for the queue
    HoldTheSaveThread();
    WriteProgress({S3, S1, L});
    Engine::Prefs::SetInt("sound", 0);
    ASSERT_TRUE(Engine::Prefs::Save());
    // Both saves wait behind the held one: nothing is on disk yet.
    EXPECT_EQ(BackgroundSaves::Pending(), 3);
    EXPECT_FALSE(Exists("progress.ank"));
    EXPECT_FALSE(Exists("prefs.json"));

    // Loading answers with what the file is about to hold, without waiting;
    // the save's own temporary file is no leftover of an interrupted run.
    EXPECT_EQ(StoredProgress(), (States{S3, S1, L}));
    EXPECT_FALSE(GameSaveFile::RemoveInterruptedSave("progress.ank"));
    EXPECT_EQ(BackgroundSaves::Pending(), 3);

    Release();
    BackgroundSaves::Wait();
    EXPECT_EQ(BackgroundSaves::Pending(), 0);
    EXPECT_EQ(Bytes("progress.ank"), ProgressBytes({S3, S1, L}));
    // Reading the preferences again waits for the queue too.
    Restart();
    EXPECT_EQ(Engine::Prefs::GetInt("sound", 1), 0);
}

TEST_F(BackgroundSavesTest, TheBackupCopiesTheSaveQueuedBeforeIt) {
    GameProgress::Load(3, false);
    HoldTheSaveThread();
    GameProgress::SetStar(0, 1, false);
    GameProgress::SetStar(0, 3, false);
    Release();
    BackgroundSaves::Wait();
    // Copied on the save thread after the save: copied when it was asked
    // for, there would have been no file yet.
    ASSERT_TRUE(Exists(std::string(GameProgress::BackupFileName)));
    EXPECT_EQ(StoredProgress("progress.ank"), StoredProgress(std::string(GameProgress::BackupFileName)));
    EXPECT_EQ(StoredProgress().front(), S3);
}

TEST_F(BackgroundSavesTest, AFailedWriteIsToldInTheNextFrameAndTriedAgain) {
    WriteBytes("not-a-folder", "x");
    Engine::Paths::SetPersistentDataPath(Data / "not-a-folder");
    Engine::Prefs::Reload();

    Engine::Prefs::SetInt("sound", 0);
    EXPECT_TRUE(Engine::Prefs::Save()) << "queued: the caller does not hear of the disk";
    ASSERT_TRUE(GameSaveFile::Save("setting.ank", GameHelper::FileUtils::GameSaveArray({true})));
    while (BackgroundSaves::Pending() > 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_TRUE(SaveFailures::Causes().empty()) << "told on the main thread only";

    Engine::Log::Capture capture;
    BackgroundSaves::ReportFailures();
    ASSERT_EQ(SaveFailures::Causes().size(), 1u) << "one folder, one cause";
    EXPECT_NE(SaveFailures::Causes()[0].find("Not a directory"), std::string::npos) << SaveFailures::Causes()[0];
    EXPECT_TRUE(capture.Contains(Engine::LogLevel::Error, "The preferences could not be saved"));
    EXPECT_TRUE(capture.Contains(Engine::LogLevel::Error, "setting.ank"));

    // The preferences stay unsaved, so the next save writes them again.
    std::filesystem::remove(Data / "not-a-folder");
    std::filesystem::create_directories(Data / "not-a-folder");
    ASSERT_TRUE(Engine::Prefs::Save());
    BackgroundSaves::Wait();
    EXPECT_TRUE(std::filesystem::exists(Data / "not-a-folder" / "prefs.json"));
}

TEST_F(BackgroundSavesTest, TurningTheQueueOffWritesItOut) {
    HoldTheSaveThread();
    WriteProgress({S2, L, L});
    std::thread releaser([this] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        Release();
    });
    BackgroundSaves::SetEnabled(false);
    releaser.join();
    EXPECT_EQ(BackgroundSaves::Pending(), 0);
    EXPECT_FALSE(BackgroundSaves::Enabled());
    EXPECT_TRUE(Exists("progress.ank"));
    // Off, a save is made in place and says whether it worked.
    std::filesystem::create_directories(PathOf("blocked") / "inside");
    EXPECT_FALSE(GameSaveFile::Save("blocked", GameHelper::FileUtils::GameSaveArray({true})));
    EXPECT_EQ(SaveFailures::Causes().size(), 1u);
}

} // namespace

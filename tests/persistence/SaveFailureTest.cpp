// Saves that cannot be written: the player hears of it once per cause, play
// goes on with what is in memory, and every command says so in one line and
// exits non-zero. Bad values on the command line end with a plain message
// and exit 2.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/platform/Prefs.h"
#include "engine/ui/Text.h"
#include "helper/ui/Toast.h"
#include "text/LocalizationManager.h"
#include "engine/platform/SaveFailures.h"
#include "game/progress/SaveFailureNotice.h"
#include "support/RunKorvane.h"
#include "tests/persistence/PersistenceFixture.h"

using namespace PersistenceTesting;
using Engine::SaveFailures;
using Korvane::SavedData::SaveFailureNotice;
using TestSupport::RunKorvaneProgram;

namespace {

// Follows a failed save from the write to what the player or the caller of a command is told.
// Inside the test process, SaveFailures gathers the causes and SaveFailureNotice turns a new one
// into a toast text, which the fixture catches in Toasts. The commands run as separate programs,
// so there the exit code and the error stream are checked instead. The causes and the toast
// callback outlive a single test, so SetUp and TearDown reset both.
class SaveFailureTest : public PersistenceTest {
protected:
    void SetUp() override {
        PersistenceTest::SetUp();
        // A cause is announced once, so one left over from an earlier test could keep the expected
        // toast from showing.
        SaveFailures::Clear();
        SaveFailureNotice::SetToast([this](const std::string& text) { Toasts.push_back(text); });
    }
    void TearDown() override {
        // The callback holds `this`, so it has to go before the fixture object does.
        SaveFailureNotice::SetToast({});
        SaveFailures::Clear();
        PersistenceTest::TearDown();
    }
    std::vector<std::string> Toasts;
};

TEST_F(SaveFailureTest, ADataFolderThatIsAFileIsToldOnceAndPlayGoesOn) {
    const auto file = Data / "not-a-folder";
    WriteBytes("not-a-folder", "x");
    // The data path now names a regular file, so opening something below it fails with the
    // system's "Not a directory".
    Engine::Paths::SetPersistentDataPath(file);
    Engine::Prefs::Reload();

    GameProgress::Load(3, false);
    GameProgress::SetStar(0, 2, false);
    GameProgress::SetStar(1, 1, false);
    // A preferences save joins the two progress saves: several failures with the same reason must
    // still add up to one cause and one toast.
    Engine::Prefs::SetInt("sound", 0);
    Engine::Prefs::Save();

    // Play goes on with the store in memory.
    EXPECT_EQ(*GameProgress::StarsReceived(), (States{S2, S1, Z}));
    ASSERT_EQ(SaveFailures::Causes().size(), 1u) << SaveFailures::Causes().back();
    EXPECT_NE(SaveFailures::Causes()[0].find("Not a directory"), std::string::npos) << SaveFailures::Causes()[0];
    ASSERT_EQ(Toasts.size(), 1u) << "one notice per cause";
    EXPECT_NE(Toasts[0].find(SaveFailures::Causes()[0]), std::string::npos) << Toasts[0];
    // "disk full" has 9 characters, so finding it at size - 9 means the notice ends with the
    // cause.
    EXPECT_EQ(SaveFailureNotice::Text("disk full").find("disk full"), SaveFailureNotice::Text("disk full").size() - 9);
}

TEST_F(SaveFailureTest, CommandsReportAFailedSaveAndBadValuesInOneLine) {
    WriteBytes("a-file", "x");
    const std::string fileAsFolder = (Data / "a-file").string();
    const std::string data = (Data / "data").string();
    struct Case {
        std::vector<std::string> args;
        int exitCode;
        const char* message; // on the error stream, in one line
    };
    // Exit 1 stands for a save that failed, 2 for a value that was refused. The long seed is 2^64,
    // one above the largest unsigned 64-bit number, and "inf" is refused although common float
    // parsers accept it.
    const std::vector<Case> cases = {
        {{"--data-dir", fileAsFolder, "autoplay", "--level", "1"}, 1, "korvane: progress cannot be saved: "},
        {{"--data-dir", data, "autoplay", "--level", "abc"}, 2, "--level: 'abc' is not a level number"},
        {{"--data-dir", data, "autoplay", "--level", "-1"}, 2, "--level: '-1' is not a level number"},
        {{"--data-dir", data, "autoplay", "--seed", "-1"}, 2, "--seed: '-1' is not a seed"},
        {{"--data-dir", data, "--seed", "18446744073709551616", "autoplay"}, 2, "--seed: '18446744073709551616' is not a seed"},
        {{"--data-dir", data, "autoplay", "--time-limit", "inf"}, 2, "--time-limit: 'inf' is not a number of seconds"},
        {{"--data-dir", data, "--assets", data + "/none", "autoplay"}, 2, "--assets: there is no folder"},
        {{"--data-dir", data, "screenshot", "--level", "1", "--at", "1", "--out", data + "/x.png", "--size",
          "100000x100000"},
         2, "size '100000x100000' is outside 16x16 to 8192x8192"},
    };
    for (const auto& c : cases) {
        std::string shown;
        for (const auto& a : c.args) shown += a + " ";
        // Names the command line in a failure message, since all cases share the same checks.
        SCOPED_TRACE(shown);
        const auto run = RunKorvaneProgram(c.args);
        EXPECT_EQ(run.exitCode, c.exitCode) << run.err;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
        // Exactly one line break: the message is a finished line and nothing follows it.
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    }
}

TEST_F(SaveFailureTest, TheSceneToastShowsTheLanguageFilesText) {
    SaveFailureNotice::SetToast({}); // the scene's toast
    Engine::Runtime rt;
    auto* box = Engine::GameObject::Create("Toast");
    auto* toast = box->AddComponent<GameHelper::UI::Toast>();
    auto* label = Engine::GameObject::Create("Text");
    label->transform().SetParent(&box->transform());
    label->AddComponent<Engine::Text>();
    rt.Step(0.02f);
    // Drops a language loaded earlier, so the text below comes from a fresh load; the second
    // Unload keeps this one from later tests.
    Korvane::LocalizationManager::Unload();
    SaveFailures::Report("/data: No space left on device");
    // Every run starts in Chinese: the language file's "SAVE_FAILED" text.
    EXPECT_EQ(toast->ShownText(), "无法保存进度：/data: No space left on device");
    Korvane::LocalizationManager::Unload();
}

TEST(CommandHelp, AutoplaySaysItUsesAScratchDataFolder) {
    const auto run = RunKorvaneProgram({"autoplay", "--help"});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_NE(run.out.find("scratch data folder"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("--data-dir"), std::string::npos) << run.out;
}

} // namespace

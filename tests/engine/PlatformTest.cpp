// Preferences, random numbers, the log and the math helpers.
#include <filesystem>
#include <fstream>
#include <set>

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/platform/Paths.h"
#include "engine/platform/Prefs.h"

using namespace Engine;

namespace {

// Tests state shared by the whole process: the saved preferences, the random sequence and the log.
// The fixture points the persistent data path at a folder of its own and reloads Prefs, so that
// each test starts without a store, and puts the earlier path back afterwards. The preference
// tests play a restart by calling Reload, after Save to see what lasts or without it to see what
// is lost. The random test replays a seed, and the log test nests captures.
struct PrefsFixture : ::testing::Test {
    std::filesystem::path dir;
    std::filesystem::path previous;
    void SetUp() override {
        previous = Paths::PersistentDataPath();
        dir = std::filesystem::temp_directory_path() /
              ("korvane-prefs-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears what an earlier process with the same id may have left behind.
        std::filesystem::remove_all(dir);
        Paths::SetPersistentDataPath(dir);
        // Comes after the path change, so that values held in memory from the earlier path do not
        // leak into the test.
        Prefs::Reload();
    }
    void TearDown() override {
        std::filesystem::remove_all(dir);
        Paths::SetPersistentDataPath(previous);
        Prefs::Reload();
    }
};

} // namespace

TEST_F(PrefsFixture, ValuesSurviveARestart) {
    Prefs::SetInt("PowerNum", 4);
    Prefs::SetFloat("volume", 0.25f);
    // The quotes have to be escaped in the JSON store and come back unchanged.
    Prefs::SetString("Language", "zh {0} \"quoted\"");
    EXPECT_TRUE(Prefs::Save());
    Prefs::Reload(); // what a new start of the game does
    EXPECT_EQ(Prefs::GetInt("PowerNum"), 4);
    EXPECT_FLOAT_EQ(Prefs::GetFloat("volume"), 0.25f);
    EXPECT_EQ(Prefs::GetString("Language"), "zh {0} \"quoted\"");
    EXPECT_TRUE(Prefs::HasKey("PowerNum"));
    Prefs::DeleteKey("PowerNum");
    // Saved and reloaded, so that the check covers the stored file and not just the values in
    // memory.
    Prefs::Save();
    Prefs::Reload();
    EXPECT_FALSE(Prefs::HasKey("PowerNum"));
    EXPECT_EQ(Prefs::GetInt("PowerNum", 5), 5) << "absent keys give the caller's default";
}

TEST_F(PrefsFixture, UnsavedChangesAreLostOnRestartAndKindsDoNotMix) {
    Prefs::SetInt("a", 1);
    Prefs::Save();
    Prefs::SetInt("a", 2);
    Prefs::Reload();
    EXPECT_EQ(Prefs::GetInt("a"), 1);
    EXPECT_EQ(Prefs::GetString("a", "none"), "none") << "an integer is not read as a text";
    EXPECT_FLOAT_EQ(Prefs::GetFloat("a", -1.0f), -1.0f);
}

TEST_F(PrefsFixture, CorruptStoreIsKeptAsideNotOverwritten) {
    // SetUp only names the folder, and a file stream does not create missing folders.
    std::filesystem::create_directories(dir);
    { std::ofstream(dir / "prefs.json") << "{ not json"; }
    // Opened before the GetInt below, which is the first read to meet the broken file; SetUp
    // reloaded while there was none.
    Log::Capture log;
    EXPECT_EQ(Prefs::GetInt("x", 3), 3);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "could not be read"));
    EXPECT_TRUE(std::filesystem::exists(dir / "prefs.json.bad"));
    Prefs::SetInt("x", 9);
    EXPECT_TRUE(Prefs::Save());
    Prefs::Reload();
    EXPECT_EQ(Prefs::GetInt("x"), 9);
}

TEST_F(PrefsFixture, KilledWhileSavingLeavesAWholeStore) {
    // A child saves in a loop; killing it at any moment must leave a store
    // that reads back as one of the values it wrote.
    Prefs::SetInt("n", -1);
    // Gives the parent a whole store to find even if the child dies before its first save
    // finishes.
    Prefs::Save();
    // The wait before the kill grows by 0.7 ms a round, from 2 ms to 15.3 ms, so that it lands at
    // different points of a save.
    for (int round = 0; round < 20; ++round) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // The loop has no exit: the child must not run on into the parent's checks and
            // teardown, so only the kill ends it.
            for (int i = 0;; ++i) {
                Prefs::SetInt("n", i);
                // The length runs from 1000 to 5999 and changes with each save, so a mix of an old
                // and a new file would not read back whole.
                Prefs::SetString("pad", std::string(static_cast<size_t>(1000 + i % 5000), 'x'));
                Prefs::Save();
            }
        }
        ::usleep(static_cast<useconds_t>(2000 + round * 700));
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);
        Log::Capture log;
        Prefs::Reload();
        // A lost value would give the default -2; -1 is the value saved before the first round.
        EXPECT_GE(Prefs::GetInt("n", -2), -1) << "round " << round;
        EXPECT_FALSE(log.Contains("could not be read")) << "round " << round;
    }
}

TEST(RandomTest, SeedRepeatsEveryDrawAndBothEndsAreReached) {
    Random::InitState(42);
    std::vector<int> first;
    for (int i = 0; i < 50; ++i) first.push_back(Random::RangeInclusive(1, 300));
    Random::InitState(42);
    for (int i = 0; i < 50; ++i) EXPECT_EQ(Random::RangeInclusive(1, 300), first[static_cast<size_t>(i)]);

    std::set<int> seen;
    // With 2000 draws the chance of missing one of six values is negligible, so both ends must
    // turn up.
    for (int i = 0; i < 2000; ++i) {
        const int v = Random::RangeInclusive(1, 6);
        ASSERT_GE(v, 1);
        ASSERT_LE(v, 6);
        seen.insert(v);
        const float f = Random::Range(2.0f, 5.0f);
        ASSERT_GE(f, 2.0f);
        ASSERT_LE(f, 5.0f);
        // The integer overload leaves out its upper end, so only 0, 1 and 2 may come, unlike
        // RangeInclusive above.
        const int e = Random::Range(0, 3);
        ASSERT_GE(e, 0);
        ASSERT_LT(e, 3);
    }
    EXPECT_EQ(seen.size(), 6u);
    EXPECT_EQ(Random::RangeInclusive(5, 5), 5);
    // An empty half-open range gives its lower end.
    EXPECT_EQ(Random::Range(4, 4), 4);
}

TEST(LogTest, TextIsWrittenVerbatimAndCapturesNest) {
    Log::Capture outer;
    Log::Info("value {0} and {}");
    {
        Log::Capture inner;
        Log::Error("inner %s {1}");
        EXPECT_EQ(inner.Entries().size(), 1u);
        EXPECT_EQ(inner.Entries()[0].level, LogLevel::Error);
    }
    // The outer capture also sees what was logged while the inner one was open. An assertion,
    // since the entries are indexed next.
    ASSERT_EQ(outer.Entries().size(), 2u);
    EXPECT_EQ(outer.Entries()[0].text, "value {0} and {}");
    EXPECT_EQ(outer.Entries()[1].text, "inner %s {1}");
}

// The tutorial played headless by the bot's learner, in-process for seeds 1
// to 10 and through the korvane binary: every run finishes the lessons and
// the level, unlocks level 1 and records the tutorial achievement, which
// `korvane progress` then shows; a player who never taps stays in the first
// lesson.

#include <array>
#include <cstdio>
#include <filesystem>
#include <string>

#include <sys/wait.h>

#include <gtest/gtest.h>

#include "support/TestDataFolder.h"

#include "engine/platform/Paths.h"
#include "engine/platform/Prefs.h"
#include "game/bot/AutoplaySession.h"
#include "game/bot/ScratchDataFolder.h"
#include "game/progress/GameProgress.h"
#include "game/progress/GameSettings.h"
#include "game/tutorial/TutorialManager.h"
#include "services/cloud/CloudGames.h"

namespace {

using Korvane::Bot::AutoplayResult;
using Korvane::Bot::AutoplaySession;
using Korvane::Bot::BotPolicy;
using Korvane::SavedData::GameProgress;
using Korvane::Tutorial::TutorialManager;

struct Outcome {
    AutoplayResult result;
    bool achievement = false;
    bool levelOneUnlocked = false;
};

// Plays level 0 once in this process and collects what it earned. The scratch folder is declared
// first, so it is destroyed last, after the session that plays on it.
Outcome PlayTutorial(uint64_t seed, BotPolicy policy, double timeLimit = 600.0) {
    Korvane::ScratchDataFolder scratch;
    // Each run is a fresh start of the game with its own saves.
    Engine::CloudGames::ResetForTests();
    // Progress, settings and preferences are held by static classes that outlive a run, so they
    // are dropped before the session is built; otherwise seed 2 could start from what seed 1 had
    // earned.
    GameProgress::Unload();
    Korvane::SavedData::GameSettings::Unload();
    Engine::Prefs::Reload();
    AutoplaySession::Options o;
    o.Level = 0;
    o.Seed = seed;
    o.Policy = policy;
    o.TimeLimitSeconds = timeLimit;
    AutoplaySession session(o);
    Outcome out;
    out.result = session.Run();
    // EXPECT rather than ASSERT, because a fatal assertion returns without a value and cannot be
    // used in a function that returns an Outcome.
    EXPECT_NE(out.result.Status, AutoplayResult::NotRun) << session.Error();
    // Both answers must be read before the unload and reset below, which discard the state they
    // come from.
    out.achievement = Engine::CloudGames::IsAchievementUnlocked(TutorialManager::TutorialAchievement);
    out.levelOneUnlocked = GameProgress::LevelUnlocked(1);
    GameProgress::Unload();
    Engine::CloudGames::ResetForTests();
    return out;
}

TEST(TutorialAutoplayTest, TheLearnerFinishesTheTutorialForSeedsOneToTen) {
    for (uint64_t seed = 1; seed <= 10; ++seed) {
        const Outcome o = PlayTutorial(seed, BotPolicy::Tutorial);
        EXPECT_EQ(o.result.Status, "Success") << o.result.ToJsonLine();
        // Delivered is compared with the run's own Needed, so the check holds whatever number the
        // level asks for.
        EXPECT_EQ(o.result.Delivered, o.result.Needed) << o.result.ToJsonLine();
        EXPECT_EQ(o.result.Angry + o.result.Accidents, 0) << "the tutorial counts neither";
        EXPECT_TRUE(o.achievement) << "seed " << seed;
        EXPECT_TRUE(o.levelOneUnlocked) << "seed " << seed;
    }
}

TEST(TutorialAutoplayTest, APlayerWhoNeverTapsStaysInTheFirstLessonAndEarnsNothing) {
    // An idle player has no way to finish, so the run lasts until its time limit; 120 seconds
    // replaces the default 600 to keep the test short.
    const Outcome o = PlayTutorial(1, BotPolicy::Idle, 120.0);
    EXPECT_EQ(o.result.Status, AutoplayResult::Unfinished) << o.result.ToJsonLine();
    EXPECT_EQ(o.result.Delivered, 0);
    EXPECT_FALSE(o.achievement);
    EXPECT_TRUE(o.levelOneUnlocked) << "starting the tutorial unlocks level 1 already";
}

struct RunResult {
    // Stays -1 when the pipe cannot be opened or the process does not exit normally, so a check
    // for 0 fails in both cases.
    int code = -1;
    std::string out;
};

// Reads blocks until fread returns 0 and appends them by length, so output of any size is kept
// whole. The pipe is closed only after that, as pclose waits for the process and yields its
// status.
RunResult RunKorvane(const std::string& args) {
    RunResult r;
    FILE* pipe = popen((std::string(KORVANE_BINARY) + " " + args + " 2>&1").c_str(), "r");
    if (!pipe) return r;
    std::array<char, 4096> buffer{};
    while (const size_t n = fread(buffer.data(), 1, buffer.size(), pipe)) r.out.append(buffer.data(), n);
    const int status = pclose(pipe);
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

TEST(TutorialAutoplayTest, TheCommandPlaysTheTutorialAndProgressShowsWhatItEarned) {
    const auto data = TestSupport::UseFreshDataFolder("tutorial");
    // The three commands below share this folder, which is how the second progress report can see
    // what the autoplay process saved.
    const std::string dir = " --data-dir " + data.string();
    const RunResult before = RunKorvane(dir + " progress");
    ASSERT_EQ(before.code, 0) << before.out;
    EXPECT_NE(before.out.find("Achievements: none"), std::string::npos) << before.out;

    // No policy is passed: the output checked below shows that level 0 selects the tutorial policy
    // by itself.
    const RunResult run = RunKorvane(dir + " autoplay --level 0 --seed 3");
    ASSERT_EQ(run.code, 0) << run.out;
    // One unbroken piece of the result line, so it pins the order of the fields as well as their
    // values.
    EXPECT_NE(run.out.find(R"("level":0,"chaos":false,"seed":3,"policy":"tutorial","status":"Success")"),
              std::string::npos)
        << run.out;

    const RunResult after = RunKorvane(dir + " progress");
    ASSERT_EQ(after.code, 0) << after.out;
    EXPECT_NE(after.out.find("Achievements: tutorial_completed"), std::string::npos) << after.out;
    EXPECT_NE(after.out.find("level 0"), std::string::npos) << after.out;
    // The spaces repeat the column padding of the progress table, so this text has to change
    // together with that layout.
    EXPECT_EQ(after.out.find("slot 1   level 1                Locked"), std::string::npos) << after.out;
}

} // namespace

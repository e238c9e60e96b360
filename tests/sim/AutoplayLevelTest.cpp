// The shipped levels played headless by the bot, in-process and through the
// korvane binary: the smart bot wins every level for every seed, a bot that
// never taps loses by the tenth diamond, the chaos variant makes every
// counting car a VIP and ends on the VIP's crash, and a recorded run plays
// again to the same result.

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include <sys/wait.h>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/platform/Paths.h"
#include "game/traffic/Cars.h"
#include "game/traffic/Path.h"
#include "game/bot/AutoplaySession.h"
#include "game/bot/ScratchDataFolder.h"
#include "game/bot/TapRecording.h"
#include "services/cloud/CloudGames.h"

using Korvane::Bot::AutoplayResult;
using Korvane::Bot::AutoplaySession;
using Korvane::Bot::BotPolicy;
using Korvane::Bot::TapRecording;

namespace {

// The tests loop over this list, so a new level is covered only once it is added here.
constexpr int ShippedLevels[] = {1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15,
                                 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30};

// Plays one run in a data folder of its own. The folder is declared before the session and so is
// destroyed after it. A run that could not start is reported here with the session's error, and
// its result is still returned to the caller.
AutoplayResult Play(int level, uint64_t seed, BotPolicy policy, bool chaos = false, TapRecording* recording = nullptr) {
    Korvane::ScratchDataFolder scratch;
    AutoplaySession::Options o;
    o.Level = level;
    o.Seed = seed;
    o.Policy = policy;
    o.Chaos = chaos;
    o.TimeLimitSeconds = 900.0;
    AutoplaySession session(o);
    AutoplayResult result = session.Run();
    EXPECT_NE(result.Status, AutoplayResult::NotRun) << session.Error();
    // The recording is copied out because the session ends with this function.
    if (recording) *recording = session.Recording();
    return result;
}

// The result line without its wall-clock time, the one field a replay may
// change.
std::string WithoutWallTime(const std::string& line) {
    // The comma in front goes with the field, so {"level":2,"wallMs":813} becomes {"level":2}. The
    // pattern therefore needs some other field to come before it.
    return std::regex_replace(line, std::regex(R"(,"wallMs":[0-9]+)"), "");
}

// Winning is required of each of the 300 runs, but three stars only of nine seeds in ten per
// level, so a single weaker run does not fail a level. The checks do not stop the test, so one
// pass lists all the failing runs.
TEST(AutoplayLevelTest, TheSmartBotWinsEveryShippedLevelForSeedsOneToTenMostlyWithThreeStars) {
    for (const int level : ShippedLevels) {
        int threeStars = 0;
        for (uint64_t seed = 1; seed <= 10; ++seed) {
            const AutoplayResult r = Play(level, seed, BotPolicy::Smart);
            EXPECT_EQ(r.Status, "Success") << r.ToJsonLine();
            EXPECT_EQ(r.Delivered, r.Needed) << r.ToJsonLine();
            EXPECT_GE(r.Stars, 1) << r.ToJsonLine();
            threeStars += r.Stars == 3 ? 1 : 0;
        }
        EXPECT_GE(threeStars, 9) << "level " << level;
    }
}

// The chaos variant is tried with seed 1 only and needs one star, a looser demand than the normal
// levels face.
TEST(AutoplayLevelTest, TheSmartBotWinsEveryRushHour) {
    for (const int level : ShippedLevels) {
        const AutoplayResult r = Play(level, 1, BotPolicy::Smart, true);
        EXPECT_EQ(r.Status, "Success") << r.ToJsonLine();
        EXPECT_GE(r.Stars, 1) << r.ToJsonLine();
    }
}

TEST(AutoplayLevelTest, AchievementsFireAtLevelsSixTwelveEighteenTwentyFourAndThirty) {
    struct Case {
        int level;
        const char* earned; // the highest one that level earns
        const char* notYet; // the next one up ("" for none)
    };
    for (const Case c : {Case{5, "", "beginner_levels_completed"}, Case{6, "beginner_levels_completed", "easy_levels_completed"},
                         Case{12, "easy_levels_completed", "medium_levels_completed"},
                         Case{18, "medium_levels_completed", "hard_levels_completed"},
                         Case{24, "hard_levels_completed", "master_levels_completed"},
                         Case{30, "master_levels_completed", ""}}) {
        // Achievements are kept outside the session, so they are reset for each case; otherwise
        // one unlocked by an earlier case could satisfy the check or break the "not yet" one.
        // Signing in comes before the level is played, so that the unlock has an account to go to.
        Engine::CloudGames::ResetForTests();
        Korvane::ScratchDataFolder scratch;
        Engine::CloudGames::SignIn(false);
        AutoplaySession::Options o;
        o.Level = c.level;
        AutoplaySession session(o);
        const AutoplayResult r = session.Run();
        ASSERT_EQ(r.Status, "Success") << r.ToJsonLine();
        // An empty name marks the end of the ladder and skips its check: level 5 has earned
        // nothing yet, and level 30 has nothing above it.
        if (*c.earned) EXPECT_TRUE(Engine::CloudGames::IsAchievementUnlocked(c.earned)) << c.level;
        if (*c.notYet) EXPECT_FALSE(Engine::CloudGames::IsAchievementUnlocked(c.notYet)) << c.level;
    }
    Engine::CloudGames::ResetForTests();
}

// Angry cars and accidents share one count, and the sum must be exactly 10: seven angry cars and
// three accidents end the level just as ten angry ones do. A higher sum would mean that play went
// on after the loss.
TEST(AutoplayLevelTest, ABotThatNeverTapsLosesByTheTenthDiamond) {
    for (const int level : ShippedLevels) {
        const AutoplayResult r = Play(level, 1, BotPolicy::Idle);
        EXPECT_EQ(r.Status, "Failure") << r.ToJsonLine();
        EXPECT_EQ(r.Angry + r.Accidents, 10) << r.ToJsonLine();
        EXPECT_EQ(r.Stars, 0);
        EXPECT_LT(r.Delivered, r.Needed);
    }
}

TEST(AutoplayLevelTest, InChaosEveryCountingCarIsAVipAndItsCrashEndsTheLevel) {
    // Watch every car the smart bot's chaos run makes.
    Korvane::ScratchDataFolder scratch;
    AutoplaySession::Options o;
    o.Level = 1;
    o.Chaos = true;
    AutoplaySession session(o);
    // These count sightings, not cars: a car on the road for 50 frames adds 50 to counting.
    int counting = 0, wrong = 0;
    session.OnFrame = [&](int64_t) {
        for (const Engine::Behaviour* b : Engine::Runtime::Current().behaviours()) {
            const auto* car = dynamic_cast<const Korvane::Cars*>(b);
            // Only cars that are enabled, active in the scene and marked with CountPoint are held
            // to the rule; the others may have another status.
            if (!car || !car->enabled() || !car->gameObject().activeInHierarchy() || !car->CountPoint) continue;
            ++counting;
            // Damaged and Dead are accepted as well as VIP, so a car that has been in a crash is
            // not taken for one that was never a VIP.
            if (car->CurrentCarStatus() != Korvane::CarStatus::VIP && car->CurrentCarStatus() != Korvane::CarStatus::Damaged &&
                car->CurrentCarStatus() != Korvane::CarStatus::Dead)
                ++wrong;
        }
    };
    const AutoplayResult smart = session.Run();
    // Without this check the test would also pass if the scan found no car at all.
    EXPECT_GT(counting, 0);
    EXPECT_EQ(wrong, 0) << "a counting car of the chaos variant was no VIP";
    EXPECT_EQ(smart.Angry, 0) << "a VIP grew angry";

    // A bot that taps at random sooner or later lets a VIP crash.
    bool crashed = false;
    // One crash among the five seeds is enough, and the loop stops at the first. Runs without a
    // crash are skipped, since they say nothing about how a crash ends the level.
    for (uint64_t seed = 1; seed <= 5 && !crashed; ++seed) {
        const AutoplayResult r = Play(1, seed, BotPolicy::Random, true);
        if (!r.VIPCrashed) continue;
        crashed = true;
        EXPECT_EQ(r.Status, "VIPCrashed") << r.ToJsonLine();
        EXPECT_EQ(r.Stars, 0);
        EXPECT_LT(r.Delivered, r.Needed);
        // Fewer than ten losses shows that the crash itself ended the level, and not the ordinary
        // limit of ten angry cars and accidents.
        EXPECT_LT(r.Angry + r.Accidents, 10) << "the level did not end at the VIP's crash";
    }
    EXPECT_TRUE(crashed) << "no VIP crashed in five random chaos runs";
}

// The cases cover both tapping policies and the chaos variant. A recording without taps would make
// the comparison prove little, so that is ruled out first.
TEST(AutoplayLevelTest, AReplayOfARecordingGivesTheSameResult) {
    struct Case {
        int level;
        BotPolicy policy;
        bool chaos;
    };
    for (const Case c : {Case{2, BotPolicy::Smart, false}, Case{1, BotPolicy::Random, false},
                         Case{3, BotPolicy::Smart, true}}) {
        TapRecording recording;
        const AutoplayResult first = Play(c.level, 7, c.policy, c.chaos, &recording);
        EXPECT_FALSE(recording.Taps.empty());
        EXPECT_EQ(recording.Frames, first.Frames);

        Korvane::ScratchDataFolder scratch;
        // The second session gets default options on purpose: level, seed, policy and variant have
        // to come from the recording, or the result lines would differ.
        AutoplaySession again(AutoplaySession::Options{});
        const AutoplayResult second = again.Replay(recording);
        EXPECT_EQ(WithoutWallTime(second.ToJsonLine()), WithoutWallTime(first.ToJsonLine()));
        // A replay records its own taps as it goes, and these must match the ones it was given.
        EXPECT_EQ(again.Recording().Taps, recording.Taps);
    }
}

// Frame counts stand in for the whole game here: two runs that differ only in the seed must not
// last equally long.
TEST(AutoplayLevelTest, ADifferentSeedPlaysADifferentGame) {
    const AutoplayResult a = Play(2, 1, BotPolicy::Smart);
    const AutoplayResult b = Play(2, 2, BotPolicy::Smart);
    EXPECT_NE(a.Frames, b.Frames) << "the seed changed nothing";
}

// ---- Through the binary ------------------------------------------------------

struct RunResult {
    int code = -1;
    std::string out;
};

// A pipe from popen carries only standard output, so the error stream goes to a file in the data
// folder and is appended afterwards. The file is read after pclose, when the command has finished
// writing it.
RunResult RunKorvane(const std::string& args) {
    const auto errors = Engine::Paths::PersistentDataPath() / "stderr.txt";
    const std::string command = std::string(KORVANE_BINARY) + " " + args + " 2>" + errors.string();
    RunResult r;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return r;
    std::array<char, 4096> buffer{};
    while (const size_t n = fread(buffer.data(), 1, buffer.size(), pipe)) r.out.append(buffer.data(), n);
    const int status = pclose(pipe);
    // What pclose returns is a wait status and not the exit code itself; on Linux an exit with 2
    // comes back as 512, and WEXITSTATUS turns it into 2 again.
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::ifstream in(errors);
    std::stringstream err;
    err << in.rdbuf();
    r.out += err.str();
    return r;
}

TEST(AutoplayLevelTest, TheCommandPrintsOneLineAndItsReplayPrintsTheSameLine) {
    const auto file = Engine::Paths::PersistentDataPath() / "autoplay-run.json";
    const RunResult run = RunKorvane("autoplay --level 2 --policy smart --seed 5 --record " + file.string());
    ASSERT_EQ(run.code, 0) << run.out;
    // The error text is part of the output, so a single newline also means that the run printed no
    // line of warnings.
    ASSERT_EQ(std::count(run.out.begin(), run.out.end(), '\n'), 1) << "more than the result line:\n" << run.out;
    EXPECT_NE(run.out.find(R"("level":2,"chaos":false,"seed":5,"policy":"smart","status":"Success")"),
              std::string::npos)
        << run.out;

    const RunResult replay = RunKorvane("replay " + file.string());
    ASSERT_EQ(replay.code, 0) << replay.out;
    // The wall-clock time is not stripped here, unlike in the in-process test: a replay that
    // matches must print the recorded line, not one with its own timing.
    EXPECT_EQ(replay.out, run.out) << "a reproduced run prints the recorded line byte for byte";

    // A recording whose taps were taken out no longer reproduces its run.
    std::ifstream in(file);
    auto recording = nlohmann::json::parse(in);
    in.close();
    ASSERT_FALSE(recording["taps"].empty());
    recording["taps"] = nlohmann::json::array();
    const auto tampered = Engine::Paths::PersistentDataPath() / "autoplay-tampered.json";
    // The stream is a temporary and closes at the end of this statement, so the file is complete
    // before the command below opens it.
    std::ofstream(tampered) << recording.dump();
    const RunResult differs = RunKorvane("replay " + tampered.string());
    // Code 1 stands for a replay that ran but came out differently; input that cannot be used at
    // all ends with 2, as the next test checks.
    EXPECT_EQ(differs.code, 1) << differs.out;
    EXPECT_NE(differs.out.find("differs from the recorded run"), std::string::npos) << differs.out;
}

// Each refusal must name what was wrong: the level number, the unknown policy, or the place in the
// recording.
TEST(AutoplayLevelTest, TheCommandsRefuseBadInputWithAClearMessage) {
    const RunResult level = RunKorvane("autoplay --level 42");
    EXPECT_EQ(level.code, 2);
    EXPECT_NE(level.out.find("level 42 is not in the build"), std::string::npos) << level.out;

    const RunResult policy = RunKorvane("autoplay --level 1 --policy clever");
    EXPECT_NE(policy.code, 0);
    EXPECT_NE(policy.out.find("clever"), std::string::npos) << policy.out;

    const auto bad = Engine::Paths::PersistentDataPath() / "bad-recording.json";
    // The recording is complete except for its single tap, which has only two numbers, so the
    // error has to point at taps[0] and not at the file as a whole.
    std::ofstream(bad) << R"({"version":1,"level":1,"chaos":false,"seed":1,"policy":"smart","frames":10,"taps":[[1,2]]})";
    const RunResult replay = RunKorvane("replay " + bad.string());
    EXPECT_EQ(replay.code, 2);
    EXPECT_NE(replay.out.find("taps[0]"), std::string::npos) << replay.out;
}

} // namespace

// The autoplay recording file and the result line: what they hold, and how
// a damaged or foreign recording is refused with the field at fault named.

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/platform/Paths.h"
#include "game/bot/AutoplayResult.h"
#include "game/bot/AutoplaySession.h"
#include "game/bot/BotPolicy.h"
#include "game/bot/TapRecording.h"

using Korvane::Bot::AutoplayResult;
using Korvane::Bot::AutoplaySession;
using Korvane::Bot::BotPolicy;
using Korvane::Bot::TapRecording;

namespace {

// Checks that an autoplay recording survives a trip through text and through a file, and that bad
// input is turned away with a useful message. The sample built here feeds the round trip, while
// the refusal tests use handwritten JSON and files. Parsing, saving and loading report failure
// through the return value and put the reason in a string passed by reference. The last two tests
// cover the result side: the exact text of a result line, and a session that reports a level it
// cannot run.
TapRecording Sample() {
    TapRecording r;
    r.Level = 2;
    r.Chaos = true;
    // The largest unsigned 64-bit value. A seed that passed through a signed integer or a double
    // on its way to JSON would come back different.
    r.Seed = 18446744073709551615ull;
    r.Policy = BotPolicy::Random;
    r.Frames = 900;
    // The taps sit on the edges of what is valid: two share frame 12, so equal frames must be
    // accepted in their given order, and the last falls on frame 899, the final one of 900 counted
    // from zero.
    r.Taps = {{12, 540, 960}, {12, 1, 2}, {899, 1079, 1919}};
    return r;
}

TEST(AutoplayRecordingTest, ARecordingReadsBackAsItWasWritten) {
    const TapRecording r = Sample();
    std::string error;
    const auto back = TapRecording::FromJson(r.ToJson(), error);
    // An assertion that stops the test, because the lines below dereference the result.
    ASSERT_TRUE(back) << error;
    EXPECT_EQ(back->Level, 2);
    EXPECT_TRUE(back->Chaos);
    EXPECT_EQ(back->Seed, r.Seed);
    EXPECT_EQ(back->Policy, BotPolicy::Random);
    EXPECT_EQ(back->Frames, 900);
    EXPECT_EQ(back->Taps, r.Taps);

    // The second half repeats the trip through a file, which also covers Save and Load.
    const auto file = Engine::Paths::PersistentDataPath() / "recording.json";
    ASSERT_TRUE(r.Save(file, error)) << error;
    const auto loaded = TapRecording::Load(file, error);
    ASSERT_TRUE(loaded) << error;
    EXPECT_EQ(loaded->Taps, r.Taps);
}

// Each text has one fault, and the message must contain the name of the field or the index of the
// tap at fault. Matching a part of the message leaves its wording free to change.
TEST(AutoplayRecordingTest, ABadRecordingIsRefusedNamingWhatIsWrong) {
    struct Case {
        std::string text;
        std::string error;
    };
    // The valid fields without braces or taps. The tap cases add their own list to it, so the list
    // is all that can be wrong; closed as it stands, it makes the case where the taps are absent.
    const std::string head = R"("version":1,"level":1,"chaos":false,"seed":3,"policy":"smart","frames":100)";
    const std::vector<Case> cases = {
        {"not json", "not JSON"},
        {"[1, 2]", "not a JSON object"},
        {"{" + head + "}", "\"taps\""},
        {R"({"version":2,"level":1,"chaos":false,"seed":3,"policy":"smart","frames":100,"taps":[]})", "\"version\""},
        {R"({"version":1,"level":-1,"chaos":false,"seed":3,"policy":"smart","frames":100,"taps":[]})", "\"level\""},
        {R"({"version":1,"level":"one","chaos":false,"seed":3,"policy":"smart","frames":100,"taps":[]})", "\"level\""},
        {R"({"version":1,"level":1,"chaos":"no","seed":3,"policy":"smart","frames":100,"taps":[]})", "\"chaos\""},
        {R"({"version":1,"level":1,"chaos":false,"seed":-3,"policy":"smart","frames":100,"taps":[]})", "\"seed\""},
        {R"({"version":1,"level":1,"chaos":false,"seed":3,"policy":"clever","frames":100,"taps":[]})", "\"policy\""},
        {R"({"version":1,"level":1,"chaos":false,"seed":3,"policy":"smart","frames":-5,"taps":[]})", "\"frames\""},
        {"{" + head + R"(,"taps":[[1,2]]})", "taps[0]"},
        {"{" + head + R"(,"taps":[[1,2,"3"]]})", "taps[0]"},
        {"{" + head + R"(,"taps":[[5,1,1],[4,1,1]]})", "taps[1]"},
        {"{" + head + R"(,"taps":[[101,1,1]]})", "taps[0]"},
        {"{" + head + R"(,"taps":[[1,-1,1]]})", "taps[0]"},
    };
    // For example, taps on frames 5 and then 4 blame taps[1], the one that steps back, and a tap
    // on frame 101 of a 100-frame recording blames taps[0].
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(TapRecording::FromJson(c.text, error)) << c.text;
        EXPECT_NE(error.find(c.error), std::string::npos) << c.text << " gave: " << error;
    }
}

TEST(AutoplayRecordingTest, AMissingOrHugeFileIsRefused) {
    std::string error;
    const auto dir = Engine::Paths::PersistentDataPath();
    EXPECT_FALSE(TapRecording::Load(dir / "no-such-recording.json", error));
    EXPECT_NE(error.find("no-such-recording.json"), std::string::npos) << error;

    const auto huge = dir / "huge.json";
    {
        // Seeking to 65 MiB and writing one byte gives a file of 68,157,441 bytes without writing
        // its contents. The inner block closes the stream, so the full size is on disk before Load
        // looks at it.
        std::ofstream out(huge, std::ios::binary);
        out.seekp(65 * 1024 * 1024);
        out.put('x');
    }
    EXPECT_FALSE(TapRecording::Load(huge, error));
    EXPECT_NE(error.find("too large"), std::string::npos) << error;
    std::filesystem::remove(huge);
}

// The whole line is compared as text, so renaming, moving or adding a field breaks this test and
// any reader that relies on the order.
TEST(AutoplayRecordingTest, TheResultLineHasEveryFieldInAFixedOrder) {
    AutoplayResult r;
    r.Level = 3;
    r.Chaos = true;
    r.Seed = 7;
    r.Policy = BotPolicy::Idle;
    r.Status = "Failure";
    r.Stars = 0;
    r.Delivered = 4;
    r.Needed = 20;
    r.Angry = 6;
    r.Accidents = 4;
    r.VIPCrashed = false;
    // Comes out as 123.457, so the value is rounded and not cut off, which would give 123.456.
    r.SimulatedSeconds = 123.4567;
    r.Frames = 7407;
    r.WallMs = 52;
    EXPECT_EQ(r.ToJsonLine(),
              R"({"level":3,"chaos":true,"seed":7,"policy":"idle","status":"Failure","stars":0,"delivered":4,)"
              R"("needed":20,"angry":6,"accidents":4,"vipCrashed":false,"simulatedSeconds":123.457,"frames":7407,)"
              R"("wallMs":52})");
}

// Run hands back a normal result with the NotRun status, and the reason is kept in the session's
// Error.
TEST(AutoplayRecordingTest, ALevelOutsideTheBuildIsNotRun) {
    AutoplaySession::Options o;
    o.Level = 99;
    AutoplaySession session(o);
    const AutoplayResult r = session.Run();
    EXPECT_EQ(r.Status, AutoplayResult::NotRun);
    EXPECT_NE(session.Error().find("level 99 is not in the build"), std::string::npos) << session.Error();
}

} // namespace

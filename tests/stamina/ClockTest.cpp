// The tamper-resistant clock: how far it follows the device's wall time, what
// it keeps across restarts and reboots, and its one text form of a date.
#include <chrono>
#include <string>

#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/platform/Clock.h"
#include "engine/platform/Prefs.h"
#include "FakeClock.h"

using namespace std::chrono;
using Engine::Clock;
using StaminaTests::FakeClock;

namespace {

// Runs the clock against a fake device whose wall time, boot time, boot id and UTC offset the
// tests set by hand. A reading is judged against the one before it, which the clock keeps in
// memory and in the preferences, so most tests take a first reading, move the device and read
// again. Forget drops the copy in memory, so the next reading has to start from the stored one, as
// after a restart. The last tests cover the text form of dates, which uses the same device for its
// offset.
class ClockTest : public testing::Test {
protected:
    void SetUp() override {
        Engine::Prefs::DeleteAll();
        // The emptied preferences are saved as well, since tests reload them and would otherwise
        // get back a reading left on disk.
        Engine::Prefs::Save();
        device = FakeClock::Install();
    }
    void TearDown() override {
        Clock::SetSource(nullptr);
        Engine::Prefs::DeleteAll();
    }
    std::shared_ptr<FakeClock> device;
};

TEST_F(ClockTest, FirstReadingTakesTheWallTime) {
    EXPECT_EQ(Clock::Now(), device->wall);
    EXPECT_TRUE(Engine::Prefs::HasKey(Clock::TrustedKey));
}

// Each case: what happens to the device between two readings, and how far
// the second reading may be from the first.
struct Change {
    const char* what;
    // May be negative, for a date that is set back; boot time only ever moves forward in the
    // cases.
    Clock::Duration wallMoves;
    Clock::Duration bootMoves;
    Clock::Duration expectedAdvance;
};

class ClockChangeTest : public ClockTest, public testing::WithParamInterface<Change> {};

// The expected advance is the smaller of the two movements, but at least zero. A day and a minute
// on the wall with one minute of boot time gives 1 minute; 9 against 10 gives 9; two hours back
// gives 0.
TEST_P(ClockChangeTest, FollowsTheWallOnlyAsFarAsBootTimeVouches) {
    const Change c = GetParam();
    const Clock::TimePoint first = Clock::Now();
    device->wall += c.wallMoves;
    device->boot += c.bootMoves;
    EXPECT_EQ(Clock::Now() - first, c.expectedAdvance) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ClockChangeTest,
    testing::Values(Change{"time passes", minutes(10), minutes(10), minutes(10)},
                    Change{"date set a day ahead", hours(24) + minutes(1), minutes(1), minutes(1)},
                    Change{"date set ahead with no time passing", hours(5), Clock::Duration(0), Clock::Duration(0)},
                    Change{"date set back: the clock holds still", -hours(2), minutes(1), Clock::Duration(0)},
                    Change{"wall clock slightly slow", minutes(9), minutes(10), minutes(9)}),
    [](const testing::TestParamInfo<Change>& info) { return std::to_string(info.index); });

TEST_F(ClockTest, SettingTheDateAheadStepByStepGainsNothing) {
    const Clock::TimePoint first = Clock::Now();
    // Each round reads the clock, so each reading becomes the base of the next. The wall gains 30
    // hours in all, but boot time only 10 * 30 seconds = 5 minutes, and small steps must not add
    // up to more than that.
    for (int i = 0; i < 10; ++i) {
        device->wall += hours(3);
        device->boot += seconds(30);
        Clock::Now();
    }
    EXPECT_EQ(Clock::Now() - first, minutes(5));
}

TEST_F(ClockTest, GoingBackThenForwardDoesNotReachPastRealTime) {
    const Clock::TimePoint first = Clock::Now();
    device->wall -= hours(1);
    device->boot += minutes(1);
    Clock::Now();
    device->wall += hours(10);
    device->boot += minutes(1);
    // The wall ends nine hours ahead while two minutes of boot time have passed. The step back
    // must not build up credit for the step forward.
    EXPECT_LE(Clock::Now() - first, minutes(2));
}

TEST_F(ClockTest, TheLimitHoldsAcrossARestartOfTheGame) {
    const Clock::TimePoint first = Clock::Now();
    // Save, Reload and Forget together play a restart of the game. The boot id stays the same, so
    // the stored boot time can still be compared and 30 minutes is the limit, not 48 hours.
    Engine::Prefs::Save();
    Engine::Prefs::Reload();
    Clock::Forget();
    device->wall += hours(48);
    device->boot += minutes(30);
    EXPECT_EQ(Clock::Now() - first, minutes(30));
}

TEST_F(ClockTest, AfterARebootTheWallTimeIsTakenButNeverBeforeTheUptime) {
    const Clock::TimePoint first = Clock::Now();
    Clock::Forget();
    // With a new boot id the boot time counts from zero again and cannot be compared with the
    // stored one, so the clock accepts the three hours on the wall.
    device->bootId = "boot-2";
    device->boot = minutes(5);
    device->wall += hours(3);
    EXPECT_EQ(Clock::Now() - first, hours(3));

    // A date set back before the last trusted reading: at least the device's
    // uptime since the reboot has passed.
    Clock::Forget();
    const Clock::TimePoint second = Clock::Now();
    device->bootId = "boot-3";
    device->boot = minutes(7);
    device->wall = second - hours(24);
    // The wall lies a day before the last reading, so the uptime decides: the result is that
    // reading plus 7 minutes.
    EXPECT_EQ(Clock::Now() - second, minutes(7));
}

TEST_F(ClockTest, AfterTheDateIsSetBackAndRestoredTheClockFollowsTheWallAgain) {
    // The second round goes on from the state that the first one left, so it also shows that a
    // catch-up leaves nothing behind that disturbs the next change.
    for (const auto back : {hours(24 * 365), hours(24)}) {
        SCOPED_TRACE(back.count());
        const Clock::TimePoint first = Clock::Now();
        device->wall -= back;
        device->Pass(minutes(3));
        EXPECT_EQ(Clock::Now(), first) << "the clock went back with the date";
        device->wall += back;
        device->Pass(minutes(2));
        // Holding still during the wrong date must not cost time for good: once the date is
        // restored, the clock makes up the minutes it stood still.
        EXPECT_EQ(Clock::Now(), device->wall) << "the clock stayed behind the restored date";
        // Also in the next run of the game within the same boot.
        Engine::Prefs::Save();
        Engine::Prefs::Reload();
        Clock::Forget();
        device->Pass(minutes(1));
        EXPECT_EQ(Clock::Now(), device->wall);
    }
}

TEST_F(ClockTest, StoredReadingsOutOfRangeAreRefusedNotOverflowed) {
    // The values lie at the ends of the signed 64-bit range or, with twenty digits, beyond it,
    // where plain arithmetic on them would overflow. A refused reading is treated as none: the
    // wall time is taken and a warning logged.
    for (const char* stored :
         {"v1;9223372036854775807;0;boot-1", "v1;-9223372036854775808;0;boot-1", "v1;0;9223372036854775807;boot-1",
          "v2;9223372036854775807;9223372036854775807;0;boot-1", "v2;100;200;0;boot-1",
          "v1;99999999999999999999;0;boot-1"}) {
        Engine::Prefs::SetString(Clock::TrustedKey, stored);
        // Without this the clock would go on from its reading in memory and never look at the
        // string just stored.
        Clock::Forget();
        Engine::Log::Capture cap;
        EXPECT_EQ(Clock::Now(), device->wall) << stored;
        EXPECT_TRUE(cap.Contains(Engine::LogLevel::Warning, "The stored trusted time")) << stored;
    }
    // A device clock at the far ends still gives readings the date text can hold.
    device->wall = Clock::TimePoint(Clock::Duration::max());
    Clock::Forget();
    // The stored reading is removed too, so the extreme wall time is taken as a first reading,
    // with no earlier one to hold it back.
    Engine::Prefs::DeleteKey(Clock::TrustedKey);
    EXPECT_EQ(Clock::FormatLocal(Clock::Now()).substr(0, 4), "9999");
    device->Pass(hours(1));
    EXPECT_EQ(Clock::FormatLocal(Clock::Now()).substr(0, 4), "9999");
}

TEST_F(ClockTest, AnUnreadableStoredReadingFallsBackToTheWallTime) {
    // These fail on their form, not their size: missing parts, letters in place of a number, a
    // negative boot time. The warning differs from the one for values out of range, but the
    // fallback is the same.
    for (const char* stored : {"", "garbage", "v1;12;", "v1;abc;5;boot-1", "v2;1;2;boot-1", "v1;1;-5;boot-1"}) {
        Engine::Prefs::SetString(Clock::TrustedKey, stored);
        Clock::Forget();
        Engine::Log::Capture cap;
        EXPECT_EQ(Clock::Now(), device->wall) << stored;
        EXPECT_TRUE(cap.Contains(Engine::LogLevel::Warning, "cannot be read")) << stored;
    }
}

TEST_F(ClockTest, LocalTextCarriesTheOffsetAndReadsBack) {
    struct Case {
        seconds offset;
        const char* text;
    };
    // The 600 milliseconds are there to be lost: the text has whole seconds, so reading it back
    // gives the instant rounded down, not to the nearest second.
    const Clock::TimePoint instant(sys_days(year(2024) / March / 9) + hours(23) + minutes(5) + seconds(7) +
                                   milliseconds(600));
    for (const Case& c : {Case{seconds(0), "2024-03-09T23:05:07+00:00"}, Case{hours(2), "2024-03-10T01:05:07+02:00"},
                          Case{-(hours(9) + minutes(30)), "2024-03-09T13:35:07-09:30"}}) {
        // The offset can move the date as well: 23:05:07 UTC is 01:05:07 on the next day at
        // +02:00, and 13:35:07 on the same day at -09:30.
        device->offset = c.offset;
        EXPECT_EQ(Clock::FormatLocal(instant), c.text);
        // Whole seconds are kept, the fraction is cut.
        EXPECT_EQ(Clock::ParseIso8601(c.text), floor<seconds>(instant)) << c.text;
    }
}

TEST_F(ClockTest, ParsesTheIsoForms) {
    // Only texts without an offset of their own use this one: 13:00:00 local time at +01:00 is
    // noon UTC, while a Z or a written offset takes precedence.
    device->offset = hours(1);
    const Clock::TimePoint utcNoon(sys_days(year(2024) / May / 1) + hours(12));
    struct Case {
        const char* text;
        Clock::TimePoint expected;
    };
    for (const Case& c : {Case{"2024-05-01T12:00:00Z", utcNoon}, Case{"2024-05-01T14:00:00+02:00", utcNoon},
                          Case{"2024-05-01T14:00:00+0200", utcNoon}, Case{"2024-05-01 13:00:00", utcNoon},
                          Case{"2024-05-01T13:00:00", utcNoon},
                          Case{"2024-05-01T12:00:00.25Z", utcNoon + milliseconds(250)}}) {
        const auto parsed = Clock::ParseIso8601(c.text);
        ASSERT_TRUE(parsed) << c.text;
        EXPECT_EQ(*parsed, c.expected) << c.text;
    }
}

TEST_F(ClockTest, RejectsRegionalAndBrokenDates) {
    // Nothing is repaired or guessed: wrong field ranges, missing seconds, half an offset,
    // trailing text and full-width digits all fail. The last two are well formed, but in UTC the
    // first falls on 10000-01-01 and the second in the year before 0000.
    for (const char* text : {"", "5/1/2024 12:00:00 PM", "01.05.2024 12:00:00", "2024年5月1日 12:00:00",
                             "2024-13-01T00:00:00", "2024-02-30T00:00:00", "2024-05-01T24:00:00",
                             "2024-05-01T12:60:00", "2024-05-01T12:00", "2024-05-01T12:00:00+2",
                             "2024-05-01T12:00:00+02:00 trailing", "2024-05-01T12:00:00.Z", "２０２４-05-01T12:00:00",
                             // Instants whose text would leave the four-digit years somewhere.
                             "9999-12-31T23:59:59-23:59", "0000-01-01T00:00:00+01:00"}) {
        EXPECT_FALSE(Clock::ParseIso8601(text)) << text;
    }
}

} // namespace

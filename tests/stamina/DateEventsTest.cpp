// The stored-date list: its index in the preferences, the removal of stale
// entries, and dates that cannot be read back.
#include <chrono>
#include <string>

#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/platform/Prefs.h"
#include "game/stamina/DateEvents.h"
#include "FakeClock.h"

using namespace std::chrono;
using Engine::Prefs;
using StaminaTests::FakeClock;

namespace {

// Clears the preferences and the static list around each test. `dates` and `DataLoaded` are reset
// as a pair, so the next lookup loads from the preferences again.
class DateEventsTest : public testing::Test {
protected:
    void SetUp() override {
        Prefs::DeleteAll();
        Prefs::Save();
        device = FakeClock::Install();
        device->offset = hours(8);
        DateEvents::dates.reset();
        DateEvents::DataLoaded = false;
    }
    void TearDown() override {
        Engine::Clock::SetSource(nullptr);
        Prefs::DeleteAll();
        DateEvents::dates.reset();
        DateEvents::DataLoaded = false;
    }
    // What a new run of the game sees.
    static void Restart() {
        Prefs::Reload();
        DateEvents::dates.reset();
        DateEvents::DataLoaded = false;
    }

    std::shared_ptr<FakeClock> device;
    // 04:30 UTC is 12:30 at the fixture's offset of eight hours, hence the text
    // 2024-05-01T12:30:00+08:00 in the tests below.
    const DateEvents::DateTime due{sys_days(year(2024) / May / 1) + hours(4) + minutes(30)};
};

TEST_F(DateEventsTest, AMissingDateIsTheSmallestDate) {
    const auto min = DateEvents::GetDate("CountDownRewardKey");
    EXPECT_EQ(min, DateEvents::MinValue());
    EXPECT_EQ(year_month_day(floor<days>(min)), year(1) / January / 1);
    EXPECT_EQ(min - floor<days>(min), DateEvents::DateTime::duration(0));
    // SetUp left the flag false, so the lookup itself loaded the list even though nothing was
    // stored.
    EXPECT_TRUE(DateEvents::DataLoaded);
}

TEST_F(DateEventsTest, SavingOneDateWritesTheIndexAndDropsAStaleEntry) {
    // Left by an earlier, longer list.
    Prefs::SetString("SavedTime_Key_0", "CountDownRewardKey");
    Prefs::SetString("CountDownRewardKey", "2023-01-01T00:00:00+08:00");
    Prefs::SetString("SavedTime_Key_1", "OldKey");
    Prefs::SetString("OldKey", "2023-01-01T00:00:00+08:00");
    // An empty list already marked as loaded keeps the two stored entries out of memory. Saving
    // one date then fills index 0 only, which leaves index 1 past the end of the list and its date
    // stale.
    DateEvents::dates = DateEvents::DateMap{};
    DateEvents::DataLoaded = true;

    Engine::Log::Capture cap;
    DateEvents::UpdateDatePair("CountDownRewardKey", due);

    EXPECT_EQ(Prefs::GetString("SavedTime_Key_0"), "CountDownRewardKey");
    EXPECT_EQ(Prefs::GetString("CountDownRewardKey"), "2024-05-01T12:30:00+08:00");
    EXPECT_FALSE(Prefs::HasKey("SavedTime_Key_1"));
    EXPECT_FALSE(Prefs::HasKey("OldKey"));
    EXPECT_TRUE(cap.Contains("ADD DATE: CountDownRewardKey_2024-05-01T12:30:00+08:00"));

    // Written to disk: a new run reads the same date.
    Restart();
    EXPECT_EQ(DateEvents::GetDate("CountDownRewardKey"), due);
}

TEST_F(DateEventsTest, ReplacingADateKeepsItsPlaceAndLogsNoAddition) {
    DateEvents::UpdateDatePair("A", due);
    DateEvents::UpdateDatePair("B", due + hours(1));
    Engine::Log::Capture cap;
    DateEvents::UpdateDatePair("A", due + hours(2));
    EXPECT_FALSE(cap.Contains("ADD DATE"));
    // The new value for A goes into its old slot; removing and appending it would have put B at
    // index 0.
    EXPECT_EQ(Prefs::GetString("SavedTime_Key_0"), "A");
    EXPECT_EQ(Prefs::GetString("SavedTime_Key_1"), "B");
    Restart();
    EXPECT_EQ(DateEvents::GetDate("A"), due + hours(2));
    EXPECT_EQ(DateEvents::GetDate("B"), due + hours(1));
}

TEST_F(DateEventsTest, LoadingStopsAtTheFirstGapAndSkipsMissingAndRepeatedNames) {
    Prefs::SetString("SavedTime_Key_0", "A");
    Prefs::SetString("A", "2024-05-01T12:30:00+08:00");
    Prefs::SetString("SavedTime_Key_1", "NoSuchDate");
    Prefs::SetString("SavedTime_Key_2", "A");
    // Index 3 is absent, so loading ends there and does not reach B, although its date is
    // readable. Of indexes 0 to 2, one names no stored date and one repeats A, which leaves a
    // single entry.
    Prefs::SetString("SavedTime_Key_4", "B");
    Prefs::SetString("B", "2024-05-01T12:30:00+08:00");
    DateEvents::LoadDateData();
    ASSERT_TRUE(DateEvents::dates);
    ASSERT_EQ(DateEvents::dates->size(), 1u);
    EXPECT_EQ(DateEvents::dates->front().first, "A");
    EXPECT_EQ(DateEvents::GetDate("B"), DateEvents::MinValue());
}

TEST_F(DateEventsTest, ARepeatedIndexEntryDoesNotDeleteALiveDate) {
    Prefs::SetString("SavedTime_Key_0", "A");
    Prefs::SetString("A", "2024-05-01T12:30:00+08:00");
    Prefs::SetString("SavedTime_Key_1", "A");
    // Loading folds both entries into one A, so the save treats index 1 as stale. The date stored
    // under the name A must survive that clean-up, because index 0 still refers to it.
    DateEvents::UpdateDatePair("A", due);
    EXPECT_FALSE(Prefs::HasKey("SavedTime_Key_1"));
    Restart();
    EXPECT_EQ(DateEvents::GetDate("A"), due);
}

TEST_F(DateEventsTest, DatesInARegionalFormatCountAsAbsent) {
    for (const char* regional : {"5/1/2024 12:30:00 PM", "01.05.2024 12:30:00", "2024/5/1 12:30:00", ""}) {
        Prefs::SetString("SavedTime_Key_0", "CountDownRewardKey");
        Prefs::SetString("CountDownRewardKey", regional);
        // Without this the later rounds would answer from the list loaded in the first, and log no
        // warning.
        DateEvents::dates.reset();
        DateEvents::DataLoaded = false;
        Engine::Log::Capture cap;
        EXPECT_EQ(DateEvents::GetDate("CountDownRewardKey"), DateEvents::MinValue()) << regional;
        EXPECT_TRUE(cap.Contains(Engine::LogLevel::Warning, "cannot be read")) << regional;
    }
}

TEST_F(DateEventsTest, AStoredDateMeansTheSameInstantAfterTheZoneChanges) {
    DateEvents::UpdateDatePair("CountDownRewardKey", due);
    // The local offset falls by 13 hours, but the text carries its own +08:00, so 12:30 there
    // still reads back as 04:30 UTC.
    device->offset = -hours(5);
    Restart();
    EXPECT_EQ(DateEvents::GetDate("CountDownRewardKey"), due);
}

} // namespace

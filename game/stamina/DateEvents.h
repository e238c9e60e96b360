#pragma once
// Named dates kept in the stored preferences (the stamina countdown's due
// time). The preferences hold an index, "SavedTime_Key_0", "SavedTime_Key_1",
// ... without gaps, naming each date, and under each name the date as ISO
// 8601 local time with its UTC offset. A stored date that cannot be read
// (older regional formats included) counts as absent.

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/platform/Clock.h"

class DateEvents {
public:
    using DateTime = Engine::Clock::TimePoint;
    // Name -> date, in the order the names were added.
    using DateMap = std::vector<std::pair<std::string, DateTime>>;

    static constexpr const char* IndexKeyPrefix = "SavedTime_Key_";

    // Absent until first loaded in this run.
    static inline std::optional<DateMap> dates;
    static inline bool DataLoaded = false;

    // What GetDate answers for a name with no date: year 1, January 1,
    // 00:00:00.
    static DateTime MinValue();

    static DateTime GetDate(const std::string& key);
    static void UpdateDatePair(const std::string& key, DateTime date);
    static void LoadDateData();
    // Writes the index and every date, drops index entries left over from a
    // longer list (with the dates they name), and saves the preferences.
    static void SaveDates();
};

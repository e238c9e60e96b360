/*
 * Looks up and stores named dates through an in-memory list that mirrors the preferences. The
 * first read or update loads the list; later lookups search memory alone, while an update rewrites
 * the whole list and saves it. Loading and saving both walk the numbered index from 0 until a
 * number is missing, so the numbers must stay without gaps.
 */
#include "game/stamina/DateEvents.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/platform/Prefs.h"

namespace {

std::string IndexKey(size_t n) { return DateEvents::IndexKeyPrefix + std::to_string(n); }

DateEvents::DateMap::iterator FindDate(DateEvents::DateMap& map, const std::string& key) {
    return std::find_if(map.begin(), map.end(), [&key](const auto& entry) { return entry.first == key; });
}

} // namespace

DateEvents::DateTime DateEvents::MinValue() {
    using namespace std::chrono;
    return DateTime(sys_days(year(1) / January / 1));
}

DateEvents::DateTime DateEvents::GetDate(const std::string& key) {
    if (!DataLoaded) LoadDateData();
    const auto it = FindDate(*dates, key);
    return it == dates->end() ? MinValue() : it->second;
}

void DateEvents::UpdateDatePair(const std::string& key, DateTime date) {
    if (!dates) LoadDateData();
    if (const auto it = FindDate(*dates, key); it != dates->end()) {
        it->second = date;
    } else {
        // New names go to the end, so the names before them keep their index numbers.
        dates->emplace_back(key, date);
        Engine::Log::Info("ADD DATE: " + key + "_" + Engine::Clock::FormatLocal(date));
    }
    SaveDates();
}

void DateEvents::LoadDateData() {
    dates = DateMap{};
    for (size_t n = 0; Engine::Prefs::HasKey(IndexKey(n)); ++n) {
        const std::string name = Engine::Prefs::GetString(IndexKey(n));
        // Skips an index entry whose name is empty, has no stored date or was already read; of two
        // equal names the first counts.
        if (name.empty() || !Engine::Prefs::HasKey(name) || FindDate(*dates, name) != dates->end()) continue;
        const std::string text = Engine::Prefs::GetString(name);
        const auto date = Engine::Clock::ParseIso8601(text);
        if (!date) {
            // Dates written by older builds in the device's regional format
            // do not survive a change of region; the date starts over.
            Engine::Log::Warning("The stored date " + name + " = \"" + text + "\" cannot be read; it is dropped.");
            continue;
        }
        dates->emplace_back(name, *date);
    }
    DataLoaded = true;
}

void DateEvents::SaveDates() {
    // Before any load there is no list to compare with; going on as if it were empty would delete
    // the stored dates as leftovers.
    if (!dates) return;
    // Ends as the length of the list: with two dates, SavedTime_Key_2 is the first leftover looked
    // for.
    size_t n = 0;
    for (const auto& [name, date] : *dates) {
        Engine::Prefs::SetString(IndexKey(n), name);
        Engine::Prefs::SetString(name, Engine::Clock::FormatLocal(date));
        ++n;
    }
    // Entries left from a longer list go with the dates they name, unless a
    // name is still one of ours.
    for (; Engine::Prefs::HasKey(IndexKey(n)); ++n) {
        const std::string stale = Engine::Prefs::GetString(IndexKey(n));
        if (!stale.empty() && FindDate(*dates, stale) == dates->end()) Engine::Prefs::DeleteKey(stale);
        Engine::Prefs::DeleteKey(IndexKey(n));
    }
    Engine::Prefs::Save();
}

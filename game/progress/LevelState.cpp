/*
 * Turns level states into text and back using the enumeration's name table. Parsing tries the
 * names first and then plain digits.
 */
#include "game/progress/LevelState.h"

namespace Korvane::SavedData {

std::string ToString(LevelState state) {
    for (const auto& [name, value] : Engine::EnumNames<LevelState>::values)
        if (value == state) return std::string(name);
    return std::to_string(static_cast<int32_t>(state));
}

std::optional<LevelState> ParseLevelState(std::string_view text) {
    for (const auto& [name, value] : Engine::EnumNames<LevelState>::values)
        if (name == text) return value;
    // Short digit runs only, so the value cannot overflow before the range check.
    if (text.empty() || text.size() > 9) return std::nullopt;
    int64_t number = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        number = number * 10 + (c - '0');
    }
    // Checked before the cast: "7" gives SixStar, "8" gives no value, and leading zeros do no
    // harm, so "004" is ThreeStar.
    if (!IsLevelStateValue(number)) return std::nullopt;
    return static_cast<LevelState>(number);
}

} // namespace Korvane::SavedData

#pragma once
// The saved state of one level slot: locked, or unlocked with 0 to 6 stars
// (4 to 6 only come from Rush Hour runs). The numbers are what the progress
// file and the leaderboard total are made of, so they never change.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/serialize/Reflector.h"

namespace Korvane::SavedData {

enum class LevelState : int32_t {
    Locked = 0,
    ZeroStar = 1,
    OneStar = 2,
    TwoStar = 3,
    ThreeStar = 4,
    FourStar = 5,
    FiveStar = 6,
    SixStar = 7,
};

inline constexpr int32_t MinLevelStateValue = 0;
inline constexpr int32_t MaxLevelStateValue = 7;

// The type name the progress file records for its array of slots.
inline constexpr std::string_view LevelStateTypeName = "Korvane.SavedData.LevelState";

constexpr bool IsLevelStateValue(int64_t value) { return value >= MinLevelStateValue && value <= MaxLevelStateValue; }

// The member name ("TwoStar"); the number for a value outside the enumeration.
std::string ToString(LevelState state);

// A member name, exact case, or a plain decimal number of a member
// ("ThreeStar" or "4"). Nothing else is a level state: no sign, no spaces,
// no numbers outside the enumeration.
std::optional<LevelState> ParseLevelState(std::string_view text);

} // namespace Korvane::SavedData

ENGINE_ENUM_NAMES(Korvane::SavedData::LevelState, {"Locked", Korvane::SavedData::LevelState::Locked},
                  {"ZeroStar", Korvane::SavedData::LevelState::ZeroStar},
                  {"OneStar", Korvane::SavedData::LevelState::OneStar},
                  {"TwoStar", Korvane::SavedData::LevelState::TwoStar},
                  {"ThreeStar", Korvane::SavedData::LevelState::ThreeStar},
                  {"FourStar", Korvane::SavedData::LevelState::FourStar},
                  {"FiveStar", Korvane::SavedData::LevelState::FiveStar},
                  {"SixStar", Korvane::SavedData::LevelState::SixStar})

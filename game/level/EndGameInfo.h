#pragma once
// The result of one finished level, made by the level manager and read by
// the level-end screen.

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/serialize/Reflector.h"

namespace Korvane {

class EndGameInfo {
public:
    enum class EndGameStatus : int32_t { Success = 0, VIPCrashed = 1, Failure = 2 };

    // The HUD's row of diamonds: anger and crashes adding up to this many
    // is a failed level.
    static constexpr int DiamondCount = 10;

    EndGameStatus Status = EndGameStatus::Success;
    int32_t TotalCarsCrossed = 0;
    int32_t CarNeeded = 0;
    int32_t TotalAngryDriver = 0;
    int32_t TotalAccident = 0;
    bool ChaosModeUnlocked = false;
    bool VIPCrashed = false;

    EndGameInfo() = default;
    // The status follows from the counts: the goal reached is a success, ten
    // lost diamonds a failure, else a VIP crash is one.
    EndGameInfo(int32_t totalCarsCrossed, int32_t carNeeded, int32_t totalAngryDriver, int32_t totalAccident,
                bool vipCrashed, bool chaosModeUnlocked);

    // "12 / 20"; the numbers change places for Arabic ("ar"), which reads
    // right to left.
    std::string GetCarCrossed(std::string_view languageCode) const;
    // The same in the language the player uses now.
    std::string GetCarCrossed() const;

    static const char* StatusName(EndGameStatus status);
};

} // namespace Korvane

ENGINE_ENUM_NAMES(Korvane::EndGameInfo::EndGameStatus, {"Success", Korvane::EndGameInfo::EndGameStatus::Success},
                  {"VIPCrashed", Korvane::EndGameInfo::EndGameStatus::VIPCrashed},
                  {"Failure", Korvane::EndGameInfo::EndGameStatus::Failure})

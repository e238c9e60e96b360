#pragma once
// The outcome of one autoplay run, printed as one JSON line:
// {"level":1,"chaos":false,"seed":1,"policy":"smart","status":"Success",
//  "stars":3,"delivered":20,"needed":20,"angry":0,"accidents":0,
//  "vipCrashed":false,"simulatedSeconds":151.25,"frames":9075,"wallMs":83}
// Everything but wallMs is the same whenever the same run is played again.

#include <cstdint>
#include <string>

#include "game/bot/BotPolicy.h"

namespace Korvane::Bot {

class AutoplayResult {
public:
    // Given when the level had not ended by the run's time limit, or could
    // not run at all.
    static constexpr const char* Unfinished = "Unfinished";
    static constexpr const char* NotRun = "NotRun";

    int Level = 0;
    bool Chaos = false;
    uint64_t Seed = 0;
    BotPolicy Policy = BotPolicy::Smart;
    std::string Status = NotRun;
    int Stars = 0;
    int Delivered = 0;
    int Needed = 0;
    int Angry = 0;
    int Accidents = 0;
    bool VIPCrashed = false;
    double SimulatedSeconds = 0.0;
    int64_t Frames = 0;
    int64_t WallMs = 0;

    std::string ToJsonLine() const;
};

} // namespace Korvane::Bot

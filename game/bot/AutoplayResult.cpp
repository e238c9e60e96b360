#include "game/bot/AutoplayResult.h"

#include <spdlog/fmt/fmt.h>

namespace Korvane::Bot {

std::string AutoplayResult::ToJsonLine() const {
    // Written by hand so the field order and the number format never vary.
    return fmt::format(
        "{{\"level\":{},\"chaos\":{},\"seed\":{},\"policy\":\"{}\",\"status\":\"{}\",\"stars\":{},\"delivered\":{},"
        "\"needed\":{},\"angry\":{},\"accidents\":{},\"vipCrashed\":{},\"simulatedSeconds\":{:.3f},\"frames\":{},"
        "\"wallMs\":{}}}",
        Level, Chaos ? "true" : "false", Seed, PolicyName(Policy), Status, Stars, Delivered, Needed, Angry, Accidents,
        VIPCrashed ? "true" : "false", SimulatedSeconds, Frames, WallMs);
}

} // namespace Korvane::Bot

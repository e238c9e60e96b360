/*
 * Turns policies into their text names and back.
 */
#include "game/bot/BotPolicy.h"

namespace Korvane::Bot {

std::string_view PolicyName(BotPolicy policy) {
    switch (policy) {
        case BotPolicy::Smart: return "smart";
        case BotPolicy::Idle: return "idle";
        case BotPolicy::Random: return "random";
        case BotPolicy::Tutorial: return "tutorial";
        case BotPolicy::Careless: return "careless";
    }
    return "unknown";
}

std::optional<BotPolicy> ParsePolicy(std::string_view name) {
    // Parsing compares against PolicyName, so spellings live only in the switch. A new policy must
    // join this list too, or its name would not parse.
    for (const BotPolicy p : {BotPolicy::Smart, BotPolicy::Idle, BotPolicy::Random, BotPolicy::Tutorial, BotPolicy::Careless})
        if (PolicyName(p) == name) return p;
    return std::nullopt;
}

} // namespace Korvane::Bot

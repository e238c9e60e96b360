#pragma once
// The table of many autoplay runs: every level, many seeds, one policy.
#include <cstdint>

#include "game/bot/BotPolicy.h"

namespace Korvane::App {

struct AutoplayTableArgs {
    bool chaos = false;
    int seeds = 10;
    Bot::BotPolicy policy = Bot::BotPolicy::Smart;
    int jobs = 0; // 0: one per core
    double timeLimit = 600.0;
};

// Prints the table; the exit code (0, or 2 when a worker failed).
int RunAutoplayTable(const AutoplayTableArgs& args);

} // namespace Korvane::App

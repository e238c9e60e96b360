#pragma once
// How the autoplay bot plays a level.

#include <optional>
#include <string>
#include <string_view>

namespace Korvane::Bot {

enum class BotPolicy {
    Smart,  // runs the lights to bring every car home safely, sweeps wrecks
    Idle,   // never taps
    Random, // taps anywhere on the screen at random moments
    Tutorial, // a learner through the tutorial's lessons, then smart
};

std::string_view PolicyName(BotPolicy policy);
// "smart", "idle", "random" or "tutorial"; nothing for any other text.
std::optional<BotPolicy> ParsePolicy(std::string_view name);

} // namespace Korvane::Bot

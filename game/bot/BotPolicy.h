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
    Careless, // plays like smart, but late, and now and then on the wrong light
};

std::string_view PolicyName(BotPolicy policy);
// "smart", "idle", "random", "tutorial" or "careless"; nothing for any other text.
std::optional<BotPolicy> ParsePolicy(std::string_view name);

} // namespace Korvane::Bot

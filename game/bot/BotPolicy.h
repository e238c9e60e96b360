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
};

std::string_view PolicyName(BotPolicy policy);
// "smart", "idle" or "random"; nothing for any other text.
std::optional<BotPolicy> ParsePolicy(std::string_view name);

} // namespace Korvane::Bot

#pragma once
// Everything needed to play an autoplay run again exactly: the level, the
// variant, the seed, the policy that played it, and every tap with the frame
// it was given in. Stored as a small JSON file.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "game/bot/BotPolicy.h"

namespace Korvane::Bot {

class TapRecording {
public:
    // A tap: the finger goes down in the frame after `Frame` (the frame
    // count at the moment it was asked for) at screen pixel (X, Y).
    struct Tap {
        int64_t Frame = 0;
        int X = 0;
        int Y = 0;
        friend bool operator==(const Tap&, const Tap&) = default;
    };

    static constexpr int FormatVersion = 1;

    int Level = 1;
    bool Chaos = false;
    uint64_t Seed = 1;
    BotPolicy Policy = BotPolicy::Smart;
    // Frames the run lasted; a replay runs no longer than this.
    int64_t Frames = 0;
    std::vector<Tap> Taps;
    // The line the recorded run printed; empty in recordings made without it.
    // A replay that reproduces the run prints this very line.
    std::string ResultLine;

    std::string ToJson() const;
    // Nothing, and `error` names the field at fault, for text that is not
    // a recording.
    static std::optional<TapRecording> FromJson(const std::string& text, std::string& error);

    bool Save(const std::filesystem::path& file, std::string& error) const;
    static std::optional<TapRecording> Load(const std::filesystem::path& file, std::string& error);
};

} // namespace Korvane::Bot

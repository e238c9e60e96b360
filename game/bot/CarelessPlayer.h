#pragma once
// A player who knows the game but is not paying full attention: it sees
// what the smart bot sees and means to do what it would do, but its finger
// lands late (0.4 to 1.2 s after the moment was right, by which time the
// junction may have changed), now and then on another light than the one it
// meant, and once in a while it pokes a light for no good reason. Every tap
// lands on a light or a wreck, never on empty road.
//
// Its random choices come from its own generator, so a replay of its taps
// meets the same world.
#include <cstdint>
#include <memory>
#include <optional>
#include <random>

#include "engine/core/Math.h"

namespace Korvane::Bot {

class TrafficPlanner;

class CarelessPlayer {
public:
    // Frames between the right moment and the tap.
    static constexpr int ReactionMin = 24;
    static constexpr int ReactionMax = 72;
    // Chance that a meant tap goes to another light.
    static constexpr double WrongLightChance = 0.12;
    // An idle poke at some light about once in this many frames.
    static constexpr int PokeOneIn = 720;

    explicit CarelessPlayer(uint64_t seed);
    ~CarelessPlayer();
    CarelessPlayer(const CarelessPlayer&) = delete;
    CarelessPlayer& operator=(const CarelessPlayer&) = delete;

    std::optional<Engine::Vector2> Decide(bool canTap);

private:
    std::optional<Engine::Vector2> SomeLight();

    std::mt19937_64 _random;
    std::unique_ptr<TrafficPlanner> _planner;
    std::optional<Engine::Vector2> _pending;
    int64_t _dueFrame = 0;
};

} // namespace Korvane::Bot

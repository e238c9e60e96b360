#pragma once
// The autoplay bot's player: looks at the map as a player sees it (lights,
// cars, wrecks, hazards) and answers, once a frame, where to tap next. It
// never changes the world itself: every decision is a screen point that
// goes through the real tap path.
//
//   smart   reads the lanes' routes once, then opens a light for one car at
//           a time when that car's way through the junction will be clear
//           of every other car, tram, train and crossing vehicle, and
//           sweeps every wreck away at once
//   idle    never taps
//   random  taps a random screen point now and then
//   tutorial  goes through the tutorial's lessons as a learner would (see
//           TutorialLearner), then plays the level on as smart does
//   careless sees what smart sees but acts late, and now and then taps
//           another light than the one it meant
//
// Its random choices come from its own generator, never from the world's,
// so a replay of its taps meets exactly the same world.

#include <cstdint>
#include <memory>
#include <optional>
#include <random>

#include "engine/core/Math.h"
#include "game/bot/BotPolicy.h"

namespace Korvane::Bot {

class TrafficPlanner;
class TutorialLearner;
class CarelessPlayer;

class TrafficBot {
public:
    TrafficBot(BotPolicy policy, uint64_t seed);
    ~TrafficBot();
    TrafficBot(const TrafficBot&) = delete;
    TrafficBot& operator=(const TrafficBot&) = delete;

    // Once a frame, before the world steps: a screen point (pixels from the
    // bottom-left corner) to tap in the next frame, or nothing. Nothing is
    // tapped while `canTap` is false (the last tap is still being given),
    // but the bot still watches the map.
    std::optional<Engine::Vector2> Decide(bool canTap);

private:
    std::optional<Engine::Vector2> DecideRandom(bool canTap);

    BotPolicy _policy;
    std::mt19937_64 _random;
    std::unique_ptr<TrafficPlanner> _planner;
    std::unique_ptr<TutorialLearner> _learner;
    std::unique_ptr<CarelessPlayer> _careless;
};

} // namespace Korvane::Bot

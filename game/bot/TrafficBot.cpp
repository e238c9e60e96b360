/*
 * Passes each frame's decision to the player that fits the policy chosen at construction. Decide
 * returns at most one screen point per call and leaves the tapping to its caller. Idle needs no
 * helper and random uses only the bot's own generator; the other policies rely on helper objects.
 */
#include "game/bot/TrafficBot.h"

#include "engine/render/Camera.h"
#include "game/bot/CarelessPlayer.h"
#include "game/bot/TrafficPlanner.h"
#include "game/bot/TutorialLearner.h"

namespace Korvane::Bot {
namespace {

// The random player taps about once every 45 frames (0.75 s).
constexpr int RandomTapOneIn = 45;

} // namespace

TrafficBot::TrafficBot(BotPolicy policy, uint64_t seed) : _policy(policy), _random(seed) {
    // Decide dereferences these pointers without a null check, so a policy that uses a helper
    // there must create it here.
    if (_policy == BotPolicy::Smart || _policy == BotPolicy::Tutorial) _planner = std::make_unique<TrafficPlanner>();
    if (_policy == BotPolicy::Tutorial) _learner = std::make_unique<TutorialLearner>(seed);
    if (_policy == BotPolicy::Careless) _careless = std::make_unique<CarelessPlayer>(seed);
}

TrafficBot::~TrafficBot() = default;

std::optional<Engine::Vector2> TrafficBot::Decide(bool canTap) {
    switch (_policy) {
        case BotPolicy::Idle: return std::nullopt;
        case BotPolicy::Random: return DecideRandom(canTap);
        case BotPolicy::Smart: return _planner->Decide(canTap);
        case BotPolicy::Tutorial:
            if (_learner->InLesson()) {
                // The planner keeps watching the map for when play is its turn.
                _planner->Decide(false);
                return _learner->Decide(canTap);
            }
            return _planner->Decide(canTap);
        case BotPolicy::Careless: return _careless->Decide(canTap);
    }
    return std::nullopt;
}

std::optional<Engine::Vector2> TrafficBot::DecideRandom(bool canTap) {
    if (!canTap) return std::nullopt;
    // Drawn only in frames where a tap is allowed, so blocked frames use up no random numbers.
    if (std::uniform_int_distribution<int>(0, RandomTapOneIn - 1)(_random) != 0) return std::nullopt;
    std::uniform_real_distribution<float> x(0.0f, static_cast<float>(Engine::Screen::width() - 1));
    std::uniform_real_distribution<float> y(0.0f, static_cast<float>(Engine::Screen::height() - 1));
    // x is drawn before y, so the same seed and the same calls give the same points.
    const float px = x(_random);
    return Engine::Vector2{px, y(_random)};
}

} // namespace Korvane::Bot

/*
 * Delays and sometimes misdirects the taps that a TrafficPlanner proposes. Decide lets the planner
 * look at the map first, then either stores one pending tap with the frame it falls due, or hands
 * out the stored one once that frame has come. SomeLight supplies the stray targets from the
 * lights that are on screen and take input. Decide is meant to run once a frame, since the odds of
 * an idle poke are counted per call.
 */
#include "game/bot/CarelessPlayer.h"

#include <typeinfo>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "engine/physics/Collider2D.h"
#include "engine/render/Camera.h"
#include "game/bot/TrafficPlanner.h"
#include "game/level/GameManager.h"
#include "game/traffic/TrafficLight.h"

namespace Korvane::Bot {

CarelessPlayer::CarelessPlayer(uint64_t seed) : _random(seed * 0x9E3779B97F4A7C15ull + 17), _planner(std::make_unique<TrafficPlanner>()) {}

// Defined here because the header only forward-declares TrafficPlanner, and unique_ptr needs the
// complete type to delete it.
CarelessPlayer::~CarelessPlayer() = default;

std::optional<Engine::Vector2> CarelessPlayer::SomeLight() {
    std::vector<Engine::Vector2> points;
    const Engine::Camera* camera = Engine::Camera::main();
    if (!camera) return std::nullopt;
    for (const Engine::Behaviour* b : Engine::Runtime::Current().behaviours()) {
        if (!b || typeid(*b) != typeid(TrafficLight) || !b->gameObject().activeInHierarchy()) continue;
        const auto* light = static_cast<const TrafficLight*>(b);
        if (!light->TakePlayerInput()) continue;
        const Engine::Collider2D* c = light->gameObject().GetComponent<Engine::Collider2D>();
        const Engine::Vector3 at = c ? c->bounds().center : light->transform().position();
        const Engine::Vector3 screen = camera->WorldToScreenPoint({at.x, at.y, 0.0f});
        if (screen.x >= 0 && screen.y >= 0 && screen.x < static_cast<float>(Engine::Screen::width()) &&
            screen.y < static_cast<float>(Engine::Screen::height()))
            points.push_back({screen.x, screen.y});
    }
    // With no points, size() - 1 would wrap round to a huge index.
    if (points.empty()) return std::nullopt;
    return points[std::uniform_int_distribution<size_t>(0, points.size() - 1)(_random)];
}

std::optional<Engine::Vector2> CarelessPlayer::Decide(bool canTap) {
    const int64_t frame = Engine::Time::frameCount();
    // The planner keeps watching the map whatever the finger does; what it
    // would tap now is what this player means to tap a little later.
    const auto meant = _planner->Decide(canTap && !_pending);
    const GameManager* manager = GameManager::Instance.Get();
    if (!manager || !manager->LevelActive() || !manager->ProcessInput || manager->GamePaused()) return std::nullopt;
    if (!_pending) {
        std::uniform_int_distribution<int> reaction(ReactionMin, ReactionMax);
        if (meant) {
            _pending = meant;
            // The draw may return the light that was meant anyway; if it finds none, the meant tap
            // stays.
            if (std::bernoulli_distribution(WrongLightChance)(_random))
                if (const auto other = SomeLight()) _pending = other;
            _dueFrame = frame + reaction(_random);
        } else if (std::uniform_int_distribution<int>(0, PokeOneIn - 1)(_random) == 0) {
            _pending = SomeLight();
            _dueFrame = frame + reaction(_random);
        }
    }
    // A tap stored in frame 1000 with a reaction of 40 goes out in frame 1040, or in the first
    // later frame where canTap is true.
    if (!_pending || !canTap || frame < _dueFrame) return std::nullopt;
    const auto tap = _pending;
    _pending.reset();
    return tap;
}

} // namespace Korvane::Bot

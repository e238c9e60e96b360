/*
 * Keeps two running minimums over a run: patience left and distance between cars. Each Observe
 * call collects the live, unwrecked cars, updates the waiting times, then compares every pair of
 * collected cars. Both results only ever shrink, so one object serves one run.
 */
#include "game/bot/RunMargins.h"

#include <algorithm>
#include <cmath>
#include <typeinfo>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "game/traffic/Cars.h"

namespace Korvane::Bot {

void RunMargins::Observe() {
    const double now = Engine::Time::timeAsDouble();
    struct Seen {
        const Cars* car;
        Engine::Vector3 at;
        int layer;
    };
    std::vector<Seen> cars;
    std::map<const Cars*, double> waiting;
    for (const Engine::Behaviour* b : Engine::Runtime::Current().behaviours()) {
        if (!b || typeid(*b) != typeid(Cars)) continue;
        const auto* car = static_cast<const Cars*>(b);
        if (!car->enabled() || !car->gameObject().activeInHierarchy() || car->IsDestroyPending()) continue;
        const CarStatus status = car->CurrentCarStatus();
        if (status == CarStatus::Damaged || status == CarStatus::Dead) continue;
        if (car->CountPoint && status == CarStatus::Normal && car->Waiting) {
            // A car already waiting last frame keeps its start time. One waiting since 100.0 s has
            // 19.9 - 12.5 = 7.4 s left at 112.5 s.
            const auto it = _waitingSince.find(car);
            const double since = it != _waitingSince.end() ? it->second : now;
            waiting[car] = since;
            _leastPatience = std::min(_leastPatience, Patience - static_cast<float>(now - since));
        }
        cars.push_back({car, car->transform().position(), car->gameObject().layer()});
    }
    // Replacing the whole map drops cars that moved off or were destroyed, so a later wait counts
    // from zero and no old pointer stays behind as a key.
    _waitingSince = std::move(waiting);
    for (size_t i = 0; i < cars.size(); ++i)
        for (size_t j = i + 1; j < cars.size(); ++j) {
            if (cars[i].layer != cars[j].layer || cars[i].car->CurrentPath.Get() == cars[j].car->CurrentPath.Get()) continue;
            if (!cars[i].car->Moving && !cars[j].car->Moving) continue; // two queues side by side
            const Engine::Vector3 d = cars[i].at - cars[j].at;
            _closest = std::min(_closest, std::sqrt(d.x * d.x + d.y * d.y));
        }
}

} // namespace Korvane::Bot

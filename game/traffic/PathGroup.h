#pragma once
// A group of lanes that share one spawning loop: each attempt picks a lane at
// random and, when its entrance is full, tries the next ones in turn, so the
// group makes at most one car per attempt wherever there is room.

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "helper/Helper.h"

namespace Korvane {

class Path;

class PathGroup : public Engine::Behaviour {
public:
    // Every lane on this object and below it, gathered when the group wakes.
    std::vector<Engine::Ref<Path>> childs;
    // Seconds between two spawns of the group.
    GameHelper::Helper::Range SpawnDelay;

    // A lane index drawn uniformly from 0 to the number of lanes - 1.
    int RandomPath() const;
    // A delay drawn uniformly from SpawnDelay.
    float RandomTime() const;
    // Lanes tried in the current attempt.
    int PathTestCount() const { return _pathTestCount; }

    void Awake() override;
    void Start() override;
    void Reflect(Engine::Reflector& r) override;

private:
    void SpawnAfter(int lane, float time);
    static void SpawnAttempt(Engine::Ref<PathGroup> group, int lane);

    int _pathTestCount = 0;
};

} // namespace Korvane

#include "game/traffic/PathGroup.h"

#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/TypeRegistry.h"
#include "game/level/GameManager.h"
#include "game/traffic/Path.h"

ENGINE_REGISTER_TYPE(Korvane::PathGroup, "Korvane::PathGroup")

namespace Korvane {

void PathGroup::Reflect(Engine::Reflector& r) { r.Field("SpawnDelay", SpawnDelay); }

void PathGroup::Awake() {
    childs.clear();
    // The lanes below may not count as active yet while this object wakes.
    for (Path* lane : GetComponentsInChildren<Path>(true)) {
        childs.emplace_back(lane);
        lane->MarkControlled(true);
    }
}

void PathGroup::Start() { SpawnAfter(0, 0.0f); }

int PathGroup::RandomPath() const { return Engine::Random::Range(0, static_cast<int>(childs.size())); }

float PathGroup::RandomTime() const { return Engine::Random::Range(SpawnDelay.Minimum, SpawnDelay.Maximum); }

void PathGroup::SpawnAfter(int lane, float time) {
    const Engine::Ref<PathGroup> self(this);
    GameHelper::Helper::Instance()->WaitAndDo(time, [self, lane] { SpawnAttempt(self, lane); });
}

void PathGroup::SpawnAttempt(Engine::Ref<PathGroup> group, int lane) {
    PathGroup* self = group.Get();
    if (!self) return;
    const GameManager* manager = GameManager::Instance.Get();
    if (!manager || !manager->LevelActive()) return;
    const int count = static_cast<int>(self->childs.size());
    // A group without lanes is a level-design error; it simply makes nothing.
    if (count == 0) return;
    // Walk on from one full lane to the next without waiting, trying one more
    // lane than the group has before giving this attempt up.
    while (true) {
        Path* path = (lane >= 0 && lane < count) ? self->childs[static_cast<size_t>(lane)].Get() : nullptr;
        const bool full = !path || path->IsFull();
        if (full && self->_pathTestCount < count) {
            ++self->_pathTestCount;
            lane = GameHelper::Helper::CycleNumber(lane + 1, 0, count - 1);
            continue;
        }
        if (!full) path->CreateCar();
        break;
    }
    self->SpawnAfter(self->RandomPath(), self->RandomTime());
    self->_pathTestCount = 0;
}

} // namespace Korvane

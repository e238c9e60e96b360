/*
 * Spawns pooled copies of a template at random points on the z = 0 plane and books the return of
 * each one in the same call.
 */
#include "helper/utilities/SimpleDelayedPooling.h"

#include <cmath>

#include "engine/core/Random.h"
#include "engine/core/TypeRegistry.h"
#include "engine/motion/Pool.h"
#include "engine/serialize/Reflector.h"

ENGINE_REGISTER_TYPE(GameHelper::Utilities::SimpleDelayedPooling, "GameHelper::Utilities::SimpleDelayedPooling")

namespace GameHelper::Utilities {

void SimpleDelayedPooling::Reflect(Engine::Reflector& r) {
    r.Field("prefab", prefab);
    r.Field("despawnDelay", despawnDelay);
}

Engine::GameObject* SimpleDelayedPooling::SpawnObject() {
    const Engine::GameObject* original = prefab.Get();
    if (!original) return nullptr;
    // Uniform over the disc: the radius goes with the square root.
    const float angle = Engine::Random::Range(0.0f, 6.2831853f);
    // A draw of 0.25 gives radius 3: a quarter of the copies land within half the radius, which is
    // a quarter of the area.
    const float radius = SpawnRadius * std::sqrt(Engine::Random::Range(0.0f, 1.0f));
    const Engine::Vector3 at{radius * std::cos(angle), radius * std::sin(angle), 0.0f};
    Engine::GameObject* copy = Engine::Pool::Spawn(*original, at, 0.0f);
    // The caller's pointer is meant for use only until this delay ends.
    if (copy) Engine::Pool::Despawn(copy, despawnDelay);
    return copy;
}

} // namespace GameHelper::Utilities


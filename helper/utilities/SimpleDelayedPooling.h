#pragma once
// A small show of the object pool: each call takes a copy of the template
// from the pool, puts it at a random point within 6 units of the origin and
// hands it back after `despawnDelay` seconds.

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"

namespace GameHelper::Utilities {

class SimpleDelayedPooling : public Engine::Behaviour {
public:
    static constexpr float SpawnRadius = 6.0f;
    Engine::Ref<Engine::GameObject> prefab;
    float despawnDelay = 1.0f;

    // The copy placed (null without a template).
    Engine::GameObject* SpawnObject();
    void Reflect(Engine::Reflector& r) override;
};

} // namespace GameHelper::Utilities

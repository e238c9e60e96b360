/*
 * Spawns a pooled red or green pulse at a point and schedules its return to the pool. The pool
 * takes the object back after PulseLifetime, so a caller must not treat the returned pointer as
 * its own beyond that time.
 */
#include "game/road/EffectsManager.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/TypeRegistry.h"
#include "engine/motion/Pool.h"
#include "engine/serialize/Reflector.h"
#include "helper/Helper.h"

ENGINE_REGISTER_TYPE(Korvane::EffectsManager, "Korvane::EffectsManager")

namespace Korvane {

void EffectsManager::Reflect(Engine::Reflector& r) {
    r.Field("PulseRed", PulseRed);
    r.Field("PulseGreen", PulseGreen);
}

Engine::GameObject* EffectsManager::CreatePulse(Engine::Vector3 position, bool positive) {
    const Engine::Prefab* pulseTemplate = positive ? PulseGreen.Get() : PulseRed.Get();
    if (!pulseTemplate) {
        Engine::Log::Warning(std::string("EffectsManager: no ") + (positive ? "PulseGreen" : "PulseRed") +
                             " template; no pulse shown");
        return nullptr;
    }
    Engine::GameObject* pulse = Engine::Pool::Spawn(*pulseTemplate, position, 0.0f);
    if (!pulse) return nullptr;
    // The pulse may be gone with its scene before its second is up.
    Engine::Ref<Engine::GameObject> handle(pulse);
    // The callback holds a handle instead of the raw pointer, and the IsSpawned test keeps a pulse
    // already back in the pool from being despawned twice.
    GameHelper::Helper::Instance()->WaitAndDo(PulseLifetime, [handle] {
        if (Engine::GameObject* g = handle.Get(); g && Engine::Pool::IsSpawned(g)) Engine::Pool::Despawn(g);
    });
    return pulse;
}

} // namespace Korvane

#pragma once
// Short pulse effects at a point of the map (red for a bad event, green for
// a good one), reused through the object pool. A pulse goes back to the pool
// one second of game time after it appeared.

#include "engine/core/Math.h"
#include "engine/platform/Resources.h"
#include "engine/serialize/Prefab.h"
#include "helper/Singleton.h"

namespace Engine {
class GameObject;
}

namespace Korvane {

class EffectsManager : public GameHelper::Singleton<EffectsManager> {
public:
    static constexpr float PulseLifetime = 1.0f;

    Engine::AssetRef<Engine::Prefab> PulseRed;
    Engine::AssetRef<Engine::Prefab> PulseGreen;

    // The pulse shown (null when its template is missing).
    Engine::GameObject* CreatePulse(Engine::Vector3 position, bool positive);

    void Reflect(Engine::Reflector& r) override;
};

} // namespace Korvane

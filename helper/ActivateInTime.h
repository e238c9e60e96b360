#pragma once
// Switches the map's objects on one after another when a level starts: the
// goal page calls Activate(), and each object in `gameObjects` comes on after
// the game time at the same position in `times`, all counted from that call.
// Extra entries of the longer list are ignored.

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "engine/serialize/Reflector.h"

namespace GameHelper {

class ActivateInTime : public Engine::Behaviour {
public:
    // The last one created.
    static inline Engine::Ref<ActivateInTime> instance;

    std::vector<float> times;
    std::vector<Engine::Ref<Engine::GameObject>> gameObjects;

    void Awake() override;
    void Reflect(Engine::Reflector& r) override;

    // Does nothing while there is no instance.
    static void Activate();

private:
    static Engine::Routine ActivateAfter(float time, Engine::Ref<Engine::GameObject> target);
};

} // namespace GameHelper

#include "helper/ActivateInTime.h"

#include <algorithm>

#include "engine/core/TypeRegistry.h"

namespace GameHelper {

void ActivateInTime::Awake() { instance = this; }

void ActivateInTime::Reflect(Engine::Reflector& r) {
    r.Field("times", times);
    r.Field("gameObjects", gameObjects);
}

void ActivateInTime::Activate() {
    ActivateInTime* self = instance.Get();
    if (!self) return;
    const size_t count = std::min(self->times.size(), self->gameObjects.size());
    for (size_t i = 0; i < count; ++i) self->StartCoroutine(ActivateAfter(self->times[i], self->gameObjects[i]));
}

Engine::Routine ActivateInTime::ActivateAfter(float time, Engine::Ref<Engine::GameObject> target) {
    co_await Engine::WaitForSeconds{time};
    // A target that was never set or is gone fails loudly, as a designer
    // slip should.
    target->SetActive(true);
}

} // namespace GameHelper

ENGINE_REGISTER_TYPE(GameHelper::ActivateInTime, "GameHelper::ActivateInTime")

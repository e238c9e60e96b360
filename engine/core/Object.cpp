#include "engine/core/Object.h"

#include <atomic>

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"

namespace Engine {
namespace {
int64_t NextInstanceId() {
    static int64_t next = 0;
    return ++next;
}
} // namespace

Object::Object() : _life(std::make_shared<ObjectLife>()), _instanceId(NextInstanceId()) { _life->object = this; }

Object::~Object() { _life->object = nullptr; }

void Object::Destroy(Object* object, float delay) {
    if (!object) return;
    if (!Runtime::HasCurrent()) {
        Log::Warning("Destroy called with no running world; ignored.");
        return;
    }
    Runtime::Current().QueueDestroy(*object, delay);
}

} // namespace Engine

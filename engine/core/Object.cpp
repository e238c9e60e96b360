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

namespace {
std::atomic<std::int64_t> liveObjects{0};
} // namespace

Object::Object() : _life(std::make_shared<ObjectLife>()), _instanceId(NextInstanceId()) {
    _life->object = this;
    liveObjects.fetch_add(1, std::memory_order_relaxed);
}

Object::~Object() {
    _life->object = nullptr;
    liveObjects.fetch_sub(1, std::memory_order_relaxed);
}

std::int64_t Object::LiveCount() { return liveObjects.load(std::memory_order_relaxed); }

void Object::Destroy(Object* object, float delay) {
    if (!object) return;
    if (!Runtime::HasCurrent()) {
        Log::Warning("Destroy called with no running world; ignored.");
        return;
    }
    Runtime::Current().QueueDestroy(*object, delay);
}

} // namespace Engine

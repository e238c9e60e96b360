#include "engine/core/Object.h"

#include <atomic>

#include "engine/core/Log.h"
#include "engine/core/ObjectHeap.h"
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

// The life comes from ObjectHeap too: the lives of the objects made
// together (a car's parts) lie together, where the Refs between them look.
Object::Object() : _life(std::allocate_shared<ObjectLife>(ObjectHeapAllocator<ObjectLife>{})), _instanceId(NextInstanceId()) {
    _life->object = this;
    liveObjects.fetch_add(1, std::memory_order_relaxed);
}

Object::~Object() {
    _life->object = nullptr;
    liveObjects.fetch_sub(1, std::memory_order_relaxed);
}

void* Object::operator new(std::size_t bytes) { return ObjectHeap::Allocate(bytes); }

void Object::operator delete(void* block, std::size_t bytes) { ObjectHeap::Free(block, bytes); }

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

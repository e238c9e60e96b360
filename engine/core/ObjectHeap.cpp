#include "engine/core/ObjectHeap.h"

#include <array>
#include <cstdlib>
#include <mutex>
#include <new>

namespace Engine {
namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kPooling = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kPooling = false;
#else
constexpr bool kPooling = true;
#endif
#else
constexpr bool kPooling = true;
#endif

struct FreeBlock {
    FreeBlock* next;
};

struct SizeClass {
    FreeBlock* free = nullptr;
    char* next = nullptr; // the rest of the current stretch
    char* end = nullptr;
};

constexpr size_t kClasses = ObjectHeap::LargestPooled / ObjectHeap::Granule;

struct State {
    std::mutex lock;
    std::array<SizeClass, kClasses> classes{};
    size_t reserved = 0;
};

// Made once and never taken apart: objects held by statics are freed while
// the process exits, in any order.
State& Heap() {
    static State* state = new State;
    return *state;
}

size_t ClassOf(size_t bytes) { return (bytes + ObjectHeap::Granule - 1) / ObjectHeap::Granule - 1; }

} // namespace

void* ObjectHeap::Allocate(size_t bytes) {
    if (!kPooling || bytes == 0 || bytes > LargestPooled) return ::operator new(bytes);
    State& heap = Heap();
    const size_t index = ClassOf(bytes);
    const size_t size = (index + 1) * Granule;
    std::lock_guard<std::mutex> hold(heap.lock);
    SizeClass& c = heap.classes[index];
    if (FreeBlock* block = c.free) {
        c.free = block->next;
        return block;
    }
    if (static_cast<size_t>(c.end - c.next) < size) {
        // A new stretch; what is left of the old one (less than a block)
        // stays unused.
        c.next = static_cast<char*>(::operator new(StretchBytes));
        c.end = c.next + StretchBytes;
        heap.reserved += StretchBytes;
    }
    void* block = c.next;
    c.next += size;
    return block;
}

void ObjectHeap::Free(void* block, size_t bytes) {
    if (!block) return;
    if (!kPooling || bytes == 0 || bytes > LargestPooled) {
        ::operator delete(block);
        return;
    }
    State& heap = Heap();
    std::lock_guard<std::mutex> hold(heap.lock);
    SizeClass& c = heap.classes[ClassOf(bytes)];
    auto* freed = static_cast<FreeBlock*>(block);
    freed->next = c.free;
    c.free = freed;
}

size_t ObjectHeap::reservedBytes() {
    if (!kPooling) return 0;
    State& heap = Heap();
    std::lock_guard<std::mutex> hold(heap.lock);
    return heap.reserved;
}

bool ObjectHeap::pooling() { return kPooling; }

} // namespace Engine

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

// Blocks of a line or more start on a line of their own (stretches start on
// one): an object's first fields, which the frame loop's passes read, then
// share one line instead of straddling two. Smaller blocks (lives) are
// packed.
constexpr size_t kLine = 64;
size_t BlockSize(size_t index) {
    const size_t size = (index + 1) * ObjectHeap::Granule;
    return size < kLine ? size : (size + kLine - 1) / kLine * kLine;
}

} // namespace

void* ObjectHeap::Allocate(size_t bytes) {
    if (!kPooling || bytes == 0 || bytes > LargestPooled) return ::operator new(bytes);
    State& heap = Heap();
    const size_t index = ClassOf(bytes);
    const size_t size = BlockSize(index);
    std::lock_guard<std::mutex> hold(heap.lock);
    SizeClass& c = heap.classes[index];
    if (FreeBlock* block = c.free) {
        c.free = block->next;
        return block;
    }
    if (static_cast<size_t>(c.end - c.next) < size) {
        // A new stretch; what is left of the old one (less than a block)
        // stays unused.
        c.next = static_cast<char*>(::operator new(StretchBytes, std::align_val_t{kLine}));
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

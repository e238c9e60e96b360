#pragma once
// Where game objects, components and assets (everything derived from Object)
// and their lives (the blocks Refs share) are kept: blocks of one size are
// cut one after another from 64 KB stretches of their own, and a freed block
// is handed out again to the next object of that size. Objects of one kind
// (every Transform, every car's behaviour) so sit side by side in the order
// they were made, which is the order the frame loop and the physics world
// visit them in, instead of scattered between every other allocation of the
// map (strings, lists, Box2D's blocks). A large map's passes then read
// neighbouring memory instead of a new page per object, and the lives a
// car's Refs test lie together on a few lines.
//
// Where the objects live changes nothing the program computes: no order in
// the engine or the game depends on an address.
//
// Sizes above LargestPooled go to the general allocator; so does
// everything in builds with the address sanitizer, so that it still sees
// every object's own block.

#include <cstddef>

namespace Engine {

class ObjectHeap {
public:
    static constexpr size_t Granule = 16;
    static constexpr size_t LargestPooled = 4096;
    static constexpr size_t StretchBytes = size_t{64} << 10;

    static void* Allocate(size_t bytes);
    // `bytes`: what was asked of Allocate for this block.
    static void Free(void* block, size_t bytes);

    // Bytes taken from the general allocator for stretches so far.
    static size_t reservedBytes();
    // False in builds where every block comes from the general allocator.
    static bool pooling();
};

// A standard allocator over ObjectHeap (Object's life blocks).
template <class T>
struct ObjectHeapAllocator {
    using value_type = T;
    ObjectHeapAllocator() = default;
    template <class U>
    ObjectHeapAllocator(const ObjectHeapAllocator<U>&) {}
    T* allocate(size_t n) { return static_cast<T*>(ObjectHeap::Allocate(n * sizeof(T))); }
    void deallocate(T* p, size_t n) { ObjectHeap::Free(p, n * sizeof(T)); }
    template <class U>
    bool operator==(const ObjectHeapAllocator<U>&) const {
        return true;
    }
};

} // namespace Engine

// A thread's heap reserved ahead: the mapping that holds the thread's
// allocations is made writable far enough for what follows, and none of it
// stays resident. Read from the kernel's account of the mappings
// (/proc/self/smaps), not from the allocator's.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "engine/platform/ThreadHeap.h"
#include "tests/engine/ProcessMappings.h"

using Engine::ThreadHeap;

namespace {

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kOwnAllocator = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
constexpr bool kOwnAllocator = true;
#else
constexpr bool kOwnAllocator = false;
#endif
#else
constexpr bool kOwnAllocator = false;
#endif

using TestSupport::Mapping;
using TestSupport::MappingOf;

} // namespace

TEST(ThreadHeapTest, ReserveMakesRoomWithoutKeepingMemory) {
    if (kOwnAllocator) GTEST_SKIP() << "the sanitizer's allocator keeps no heap per thread";
    constexpr size_t Reserved = 8u << 20;
    Mapping before, after;
    std::thread([&] {
        void* first = std::malloc(64);
        const auto at = reinterpret_cast<uintptr_t>(first);
        before = MappingOf(at);
        ThreadHeap::Reserve(Reserved);
        after = MappingOf(at);
        std::free(first);
    }).join();
    ASSERT_TRUE(before.writable && after.writable) << "the thread's allocation is in no writable mapping";
    // The room reaches past the reserved size from the heap's start.
    EXPECT_GE(after.to - after.from, Reserved) << "the heap was not made writable that far";
    // The pieces went back: at most their first pages are still mapped.
    EXPECT_LT(after.residentKiB - before.residentKiB, 1024) << "the reserved memory stayed resident";
}

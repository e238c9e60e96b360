// A thread's heap reserved ahead: the mapping that holds the thread's
// allocations is made writable far enough for what follows, and none of it
// stays resident. Read from the kernel's account of the mappings
// (/proc/self/smaps), not from the allocator's.
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "engine/platform/ThreadHeap.h"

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

struct Mapping {
    uintptr_t from = 0, to = 0;
    bool writable = false;
    long residentKiB = 0;
};

// The mapping that holds `address`, with its resident size.
Mapping MappingOf(uintptr_t address) {
    std::ifstream smaps("/proc/self/smaps");
    std::string line;
    Mapping found, current;
    bool inside = false;
    while (std::getline(smaps, line)) {
        const auto dash = line.find('-');
        const auto space = line.find(' ');
        if (dash != std::string::npos && space != std::string::npos && dash < space &&
            line.find_first_not_of("0123456789abcdef") == dash) {
            if (inside) return current;
            current = {};
            current.from = std::stoull(line.substr(0, dash), nullptr, 16);
            current.to = std::stoull(line.substr(dash + 1, space - dash - 1), nullptr, 16);
            current.writable = line.compare(space + 1, 2, "rw") == 0;
            inside = address >= current.from && address < current.to;
            continue;
        }
        if (inside && line.rfind("Rss:", 0) == 0) current.residentKiB = std::atol(line.c_str() + 4);
    }
    return inside ? current : found;
}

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

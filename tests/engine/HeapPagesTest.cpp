// Large pages for a large heap: once the heap has grown past the mark, the
// whole heap is advised, and so is every later stretch it grows by, also
// after the allocator has handed memory back at the top. Read from the
// kernel's own account of the mappings (/proc/self/smaps), not from our
// bookkeeping.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <malloc.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "engine/core/HeapPages.h"
#include "tests/engine/ProcessMappings.h"

using Engine::HeapPages;

namespace {

uintptr_t HeapEnd() { return reinterpret_cast<uintptr_t>(sbrk(0)); }

// The VmFlags line of the mapping that holds `address` ("" if none does).
std::string FlagsOf(uintptr_t address) { return TestSupport::MappingOf(address).flags; }

bool Advised(uintptr_t address) { return FlagsOf(address).find(" hg ") != std::string::npos; }

// Small blocks until the heap's end has moved by at least `bytes`; false
// when it did not move at all (an allocator of its own, as under the
// address sanitizer, that never grows the heap).
bool GrowHeap(std::vector<std::unique_ptr<char[]>>& blocks, size_t bytes) {
    const uintptr_t start = HeapEnd();
    for (int i = 0; i < 200000 && HeapEnd() < start + bytes; ++i) {
        blocks.emplace_back(new char[2048]);
        blocks.back()[0] = 1;
    }
    if (HeapEnd() == start) return false;
    EXPECT_GE(HeapEnd(), start + bytes) << "the heap grew too little";
    return true;
}

} // namespace

TEST(HeapPagesTest, HeapPastTheMarkIsAdvisedWholeAndSoIsWhatItGrowsBy) {
    if (!HeapPages::enabled()) GTEST_SKIP() << "no transparent huge pages on this system";
    HeapPages::Keep();
    std::vector<std::unique_ptr<char[]>> first;
    if (!GrowHeap(first, HeapPages::EngageBytes + (size_t{1} << 20)))
        GTEST_SKIP() << "this allocator does not grow the heap";
    if (HeapPages::advisedBytes() == 0) {
        EXPECT_FALSE(Advised(HeapEnd() - 1)) << "advised before the frame loop asked";
    }
    HeapPages::Keep();
    ASSERT_GE(HeapPages::advisedBytes(), HeapPages::EngageBytes);
    EXPECT_TRUE(Advised(reinterpret_cast<uintptr_t>(first.front().get()))) << FlagsOf(HeapEnd() - 1);
    EXPECT_TRUE(Advised(HeapEnd() - 1)) << FlagsOf(HeapEnd() - 1);

    // Grown again: the new stretch is a mapping of its own, advised at the
    // next call.
    std::vector<std::unique_ptr<char[]>> second;
    const size_t before = HeapPages::advisedBytes();
    ASSERT_TRUE(GrowHeap(second, size_t{4} << 20));
    HeapPages::Keep();
    EXPECT_GT(HeapPages::advisedBytes(), before);
    EXPECT_TRUE(Advised(reinterpret_cast<uintptr_t>(second.back().get()))) << FlagsOf(HeapEnd() - 1);
    EXPECT_TRUE(Advised(HeapEnd() - 1)) << FlagsOf(HeapEnd() - 1);

    // Handed back at the top and grown again.
    second.clear();
    malloc_trim(0);
    HeapPages::Keep();
    std::vector<std::unique_ptr<char[]>> third;
    ASSERT_TRUE(GrowHeap(third, size_t{4} << 20));
    HeapPages::Keep();
    EXPECT_TRUE(Advised(reinterpret_cast<uintptr_t>(third.back().get()))) << FlagsOf(HeapEnd() - 1);
    EXPECT_TRUE(Advised(HeapEnd() - 1)) << FlagsOf(HeapEnd() - 1);
}

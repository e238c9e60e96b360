// Where objects live: blocks of one size side by side in the order asked
// for, each block of a line or more starting a line, a freed block handed
// out again before new room is cut, large blocks left to the general
// allocator, and no block ever handed to two owners when several threads
// make and free objects at once.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/core/ObjectHeap.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"

using Engine::ObjectHeap;

namespace {

uintptr_t At(const void* p) { return reinterpret_cast<uintptr_t>(p); }

TEST(ObjectHeap, BlocksOfOneSizeFollowEachOtherOnLinesOfTheirOwn) {
    if (!ObjectHeap::pooling()) GTEST_SKIP() << "this build keeps the general allocator";
    // Sizes no object of this program has, so no freed block of another
    // test comes first.
    for (const size_t size : {size_t{2216}, size_t{2744}, size_t{3464}}) {
        SCOPED_TRACE(size);
        std::vector<void*> blocks;
        for (int i = 0; i < 8; ++i) blocks.push_back(ObjectHeap::Allocate(size));
        for (size_t i = 0; i < blocks.size(); ++i) {
            EXPECT_EQ(At(blocks[i]) % 64, 0u) << "block " << i << " does not start a line";
            if (i == 0 || At(blocks[i]) < At(blocks[i - 1])) continue; // a new stretch
            const uintptr_t step = At(blocks[i]) - At(blocks[i - 1]);
            EXPECT_GE(step, size) << "block " << i << " overlaps the one before";
            EXPECT_LT(step, size + 64) << "block " << i << " is not next to the one before";
        }
        for (void* b : blocks) ObjectHeap::Free(b, size);
    }
}

TEST(ObjectHeap, AFreedBlockIsHandedOutAgainToItsOwnSizeOnly) {
    if (!ObjectHeap::pooling()) GTEST_SKIP() << "this build keeps the general allocator";
    void* a = ObjectHeap::Allocate(200);
    void* b = ObjectHeap::Allocate(200);
    ObjectHeap::Free(a, 200);
    void* other = ObjectHeap::Allocate(400);
    EXPECT_NE(other, a) << "a block went to another size";
    void* again = ObjectHeap::Allocate(200);
    EXPECT_EQ(again, a);
    // A size rounding to the same block takes it too.
    ObjectHeap::Free(again, 200);
    EXPECT_EQ(ObjectHeap::Allocate(196), a);
    ObjectHeap::Free(a, 196);
    ObjectHeap::Free(b, 200);
    ObjectHeap::Free(other, 400);
}

TEST(ObjectHeap, LargeAndEmptyBlocksComeFromTheGeneralAllocator) {
    const size_t reserved = ObjectHeap::reservedBytes();
    for (const size_t size : {size_t{0}, ObjectHeap::LargestPooled + 1, size_t{1} << 20}) {
        SCOPED_TRACE(size);
        auto* p = static_cast<unsigned char*>(ObjectHeap::Allocate(size));
        ASSERT_NE(p, nullptr);
        std::memset(p, 0x5a, size);
        ObjectHeap::Free(p, size);
    }
    EXPECT_EQ(ObjectHeap::reservedBytes(), reserved) << "a stretch was cut for a block that is not pooled";
}

TEST(ObjectHeap, ThreadsMakingAndFreeingAtOnceNeverShareABlock) {
    // Each thread fills its blocks with its own mark and checks it is still
    // there before freeing them: a block handed to two threads shows up as
    // the other's mark.
    constexpr int kThreads = 4;
    constexpr int kRounds = 400;
    const std::vector<size_t> sizes{24, 88, 128, 312, 1024};
    std::vector<int> spoiled(kThreads, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            const auto mark = static_cast<unsigned char>(0x10 + t);
            std::vector<std::pair<unsigned char*, size_t>> held;
            for (int round = 0; round < kRounds; ++round) {
                for (const size_t size : sizes) {
                    auto* p = static_cast<unsigned char*>(ObjectHeap::Allocate(size));
                    std::memset(p, mark, size);
                    held.emplace_back(p, size);
                }
                if (held.size() < 40) continue;
                for (auto& [p, size] : held) {
                    if (std::any_of(p, p + size, [mark](unsigned char c) { return c != mark; })) ++spoiled[t];
                    ObjectHeap::Free(p, size);
                }
                held.clear();
            }
            for (auto& [p, size] : held) ObjectHeap::Free(p, size);
        });
    for (auto& th : threads) th.join();
    for (int t = 0; t < kThreads; ++t) EXPECT_EQ(spoiled[t], 0) << "thread " << t;
}

TEST(ObjectHeap, ObjectsMadeAndDestroyedInAWorldLeaveNothingBehind) {
    // Game objects and their components come from the object heap and go
    // back to it: a second round of the same objects takes no new room, and
    // Refs to the first round's objects test false.
    Engine::Runtime rt;
    const auto live = Engine::Object::LiveCount();
    const auto round = [] {
        std::vector<Engine::GameObject*> made;
        for (int i = 0; i < 200; ++i) {
            Engine::GameObject* g = Engine::GameObject::Create("Part");
            if (!made.empty()) g->transform().SetParent(&made.front()->transform());
            made.push_back(g);
        }
        return made;
    };
    std::vector<Engine::GameObject*> first = round();
    Engine::Ref<Engine::GameObject> kept(first.back());
    Engine::Object::Destroy(first.front());
    rt.Step(0.01f);
    EXPECT_FALSE(kept);
    EXPECT_EQ(Engine::Object::LiveCount(), live);
    const size_t reserved = ObjectHeap::reservedBytes();
    std::vector<Engine::GameObject*> second = round();
    EXPECT_EQ(ObjectHeap::reservedBytes(), reserved) << "the freed objects' blocks were not used again";
    EXPECT_EQ(second.back()->transform().parent(), &second.front()->transform());
}

} // namespace

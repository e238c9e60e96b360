// The moments of a start that `korvane play --stats` reports.
#include <thread>

#include <gtest/gtest.h>

#include "engine/core/StartMarks.h"

namespace {

TEST(StartMarks, KeepTheFirstTimeOfEachMomentInTimeOrder) {
    const auto before = Engine::StartMarks::Marks().size();
    Engine::StartMarks::Note("test: first");
    std::thread([] { Engine::StartMarks::Note("test: from another thread"); }).join();
    const auto firstTime = [] {
        for (const auto& m : Engine::StartMarks::Marks())
            if (m.label == "test: first") return m.milliseconds;
        return -1.0;
    };
    const double first = firstTime();
    Engine::StartMarks::Note("test: first"); // again, later: not a new moment
    EXPECT_EQ(firstTime(), first);

    const auto marks = Engine::StartMarks::Marks();
    ASSERT_EQ(marks.size(), before + 2);
    for (size_t i = 1; i < marks.size(); ++i) EXPECT_LE(marks[i - 1].milliseconds, marks[i].milliseconds);
    // Counted from the start of the process, which came before this test.
    EXPECT_GT(first, 0.0);
    EXPECT_GE(Engine::StartMarks::MillisecondsSinceStart(Engine::StartMarks::Clock::now()), first);
}

} // namespace

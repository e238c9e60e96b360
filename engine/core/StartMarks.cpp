/*
 * Keeps a process-wide list of labelled moments, measured in milliseconds from a start that is
 * estimated once and then stays fixed. Note adds to the list and Marks copies it out, both under
 * the same mutex.
 */
#include "engine/core/StartMarks.h"

#include <sys/resource.h>

#include <algorithm>
#include <mutex>

namespace Engine {
namespace {

StartMarks::Clock::time_point EstimateStart() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    // User plus system time: 0.30 s and 0.05 s put the start 0.35 s before now.
    const double used = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                        static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
    return StartMarks::Clock::now() - std::chrono::duration_cast<StartMarks::Clock::duration>(std::chrono::duration<double>(used));
}

struct Book {
    std::mutex mutex;
    std::vector<StartMarks::Mark> marks;
};

Book& TheBook() {
    static Book book;
    return book;
}

} // namespace

StartMarks::Clock::time_point StartMarks::ProgramStart() {
    static const Clock::time_point start = EstimateStart();
    return start;
}

namespace {
// Taken while the program starts (static initialisation), before any thread.
const bool kStartTaken = (StartMarks::ProgramStart(), true);
} // namespace

double StartMarks::MillisecondsSinceStart(Clock::time_point t) {
    return std::chrono::duration<double, std::milli>(t - ProgramStart()).count();
}

void StartMarks::Note(const std::string& label) {
    // Read before locking, so that waiting for the mutex does not count towards the mark.
    const double ms = MillisecondsSinceStart(Clock::now());
    Book& book = TheBook();
    std::lock_guard lock(book.mutex);
    for (const Mark& m : book.marks)
        if (m.label == label) return;
    book.marks.push_back({label, ms});
}

std::vector<StartMarks::Mark> StartMarks::Marks() {
    Book& book = TheBook();
    std::vector<Mark> out;
    {
        std::lock_guard lock(book.mutex);
        out = book.marks;
    }
    // Threads may get the lock in another order than they read the clock, so the copy is sorted;
    // equal times keep their order of insertion.
    std::stable_sort(out.begin(), out.end(), [](const Mark& a, const Mark& b) { return a.milliseconds < b.milliseconds; });
    return out;
}

} // namespace Engine

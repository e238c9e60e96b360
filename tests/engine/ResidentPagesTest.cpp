// Dropping the resident pages of the program's and libraries' code: the
// process's file-backed resident memory shrinks, and every library keeps
// working afterwards (its relocated tables are private copies that must not
// be dropped with the code).
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <thread>

#include <dlfcn.h>
#include <sys/ptrace.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "engine/platform/ResidentPages.h"

using Engine::ResidentPages;

namespace {

// Kilobytes of file-backed resident memory (RssFile in /proc/self/status).
long ResidentFileKiB() {
    std::ifstream status("/proc/self/status");
    std::string key;
    while (status >> key) {
        long value = 0;
        if (key == "RssFile:" && status >> value) return value;
        status.ignore(4096, '\n');
    }
    return -1;
}

// Work that goes through other libraries' code, their tables of addresses
// and their virtual functions.
std::string LibraryWork() {
    std::ostringstream out;
    std::map<std::string, double> values{{"b", 2.5}, {"a", 1.25}};
    const auto cosine = reinterpret_cast<double (*)(double)>(dlsym(RTLD_DEFAULT, "cos"));
    std::function<double(double)> f = [cosine](double x) { return cosine ? cosine(x) : std::cos(x); };
    for (const auto& [k, v] : values) out << k << "=" << f(v) << ";";
    out << std::to_string(std::strtod("3.5e2", nullptr));
    return out.str();
}

} // namespace

TEST(ResidentPages, DroppedCodeShrinksTheResidentSetAndStillRuns) {
    unsetenv("KORVANE_KEEP_PAGES");
    const std::string before = LibraryWork();
    const long residentBefore = ResidentFileKiB();
    ASSERT_GT(residentBefore, 0) << "no /proc/self/status here";

    EXPECT_GT(ResidentPages::DropCodePages(), 0u);
    const long residentAfter = ResidentFileKiB();
    EXPECT_LT(residentAfter, residentBefore);

    // Everything faults back in as it is used, relocated as before.
    EXPECT_EQ(LibraryWork(), before);
    EXPECT_GT(ResidentPages::DropCodePages(), 0u);
    EXPECT_EQ(LibraryWork(), before);
}

TEST(ResidentPages, KeptWhenTheEnvironmentAsks) {
    setenv("KORVANE_KEEP_PAGES", "1", 1);
    EXPECT_FALSE(ResidentPages::Enabled());
    EXPECT_EQ(ResidentPages::DropCodePages(), 0u);
    setenv("KORVANE_KEEP_PAGES", "0", 1);
    EXPECT_TRUE(ResidentPages::Enabled());
    unsetenv("KORVANE_KEEP_PAGES");
}

// A window's start runs much of the driver's code again in its first frame:
// the thread it starts leaves the pages resident at first, and drops them
// within about a second all the same. (Before the test below: the thread is
// started once per process.)
TEST(ResidentPages, ATrimmingThreadThatWaitsLeavesThePagesAtFirst) {
    unsetenv("KORVANE_KEEP_PAGES");
    (void)LibraryWork();
    const long touched = ResidentFileKiB();
    ResidentPages::StartTrimming(size_t{1} << 30, /*dropAtOnce=*/false); // never by growth
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const long early = ResidentFileKiB();
    long lowest = early;
    for (int i = 0; i < 120 && lowest >= touched; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
        lowest = std::min(lowest, ResidentFileKiB());
    }
    ASSERT_LT(lowest, touched) << "nothing was dropped within about three seconds";
    // Most of what the drop took was still there at first.
    EXPECT_GT(early - lowest, (touched - lowest) / 2) << touched << " " << early << " " << lowest;
}

TEST(ResidentPages, TheTrimmingThreadKeepsDroppingThem) {
    unsetenv("KORVANE_KEEP_PAGES");
    ResidentPages::StartTrimming();
    ResidentPages::StartTrimming(); // once per process
    const std::string expected = LibraryWork();
    for (int round = 0; round < 2; ++round) {
        (void)LibraryWork(); // maps some of the code again
        const long touched = ResidentFileKiB();
        long lowest = touched;
        for (int i = 0; i < 100 && lowest >= touched; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(25));
            lowest = std::min(lowest, ResidentFileKiB());
        }
        EXPECT_LT(lowest, touched) << "round " << round;
        EXPECT_EQ(LibraryWork(), expected);
    }
}

// A debugger's breakpoints live in private copies of code pages: while one
// is attached, nothing is dropped.
TEST(ResidentPages, NothingIsDroppedUnderADebugger) {
    unsetenv("KORVANE_KEEP_PAGES");
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) != 0) _exit(2);
        _exit(ResidentPages::DropCodePages() == 0 ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "pages were dropped with a tracer attached";
}

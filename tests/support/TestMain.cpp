// Test entry point: keeps the console quiet (captures still see every log
// line) and points the data folder at a scratch directory so no test can
// touch a real player's files.
#include <cstdlib>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include <unistd.h>

#include "engine/core/Log.h"
#include "engine/platform/Paths.h"

#if defined(__SANITIZE_ADDRESS__) && defined(KORVANE_TEST_NO_LEAK_CHECK)
// The GL driver (Mesa's EGL/llvmpipe) keeps a few allocations for the life of
// the process, which LeakSanitizer would blame on every rendering test.
// Memory errors are still caught there; every other area checks leaks too.
// Called before anything is set up, so it must not be instrumented.
extern "C" __attribute__((no_sanitize("address", "undefined"))) const char* __asan_default_options() {
    return "detect_leaks=0";
}
#endif

int main(int argc, char** argv) {
#if defined(__SANITIZE_ADDRESS__) && defined(KORVANE_TEST_NO_LEAK_CHECK)
    // The same for the korvane processes these tests start.
    setenv("ASAN_OPTIONS", "detect_leaks=0", 0);
#endif
    testing::InitGoogleTest(&argc, argv);
    Engine::Log::SetConsoleEnabled(std::getenv("KORVANE_TEST_LOG") != nullptr);
    const auto scratch = std::filesystem::temp_directory_path() / ("korvane-test-" + std::to_string(::getpid()));
    std::filesystem::create_directories(scratch);
    Engine::Paths::SetPersistentDataPath(scratch / "data");
    setenv("XDG_DATA_HOME", (scratch / "xdg-data").c_str(), 1);
    setenv("XDG_CACHE_HOME", (scratch / "xdg-cache").c_str(), 1);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    // A real GL context without a display, where a test needs one.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    const int result = RUN_ALL_TESTS();
    std::error_code ec;
    std::filesystem::remove_all(scratch, ec);
    return result;
}

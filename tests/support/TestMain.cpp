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

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    Engine::Log::SetConsoleEnabled(std::getenv("KORVANE_TEST_LOG") != nullptr);
    const auto scratch = std::filesystem::temp_directory_path() / ("korvane-test-" + std::to_string(::getpid()));
    std::filesystem::create_directories(scratch);
    Engine::Paths::SetPersistentDataPath(scratch / "data");
    setenv("XDG_DATA_HOME", (scratch / "xdg-data").c_str(), 1);
    setenv("XDG_CACHE_HOME", (scratch / "xdg-cache").c_str(), 1);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    const int result = RUN_ALL_TESTS();
    std::error_code ec;
    std::filesystem::remove_all(scratch, ec);
    return result;
}

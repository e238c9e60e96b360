#pragma once
// What every fuzz target shares: a scratch data folder made the persistent
// data path, and a quiet log, set up once per process. The folder is made in
// the working directory (scripts/fuzz runs each target in a scratch folder
// it removes afterwards: libFuzzer ends without running exit handlers), or
// in $KORVANE_FUZZ_DATA when that is set.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include <unistd.h>

#include "engine/core/Log.h"
#include "engine/platform/Paths.h"

namespace FuzzSupport {

inline const std::filesystem::path& DataFolder() {
    static const std::filesystem::path folder = [] {
        const char* chosen = std::getenv("KORVANE_FUZZ_DATA");
        const std::filesystem::path base = chosen && *chosen ? std::filesystem::path(chosen) : std::filesystem::current_path();
        auto dir = base / ("korvane-fuzz-data-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        Engine::Paths::SetPersistentDataPath(dir);
        Engine::Log::SetConsoleEnabled(false);
        return dir;
    }();
    return folder;
}

inline void WriteFile(const std::filesystem::path& file, std::string_view bytes) {
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary | std::ios::trunc).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline std::string_view Text(const std::uint8_t* data, std::size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

} // namespace FuzzSupport

#pragma once
// What every fuzz target shares: a scratch data folder (in memory when the
// machine has /dev/shm) made the persistent data path, and a quiet log, set
// up once per process.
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
        std::error_code ec;
        const std::filesystem::path base =
            std::filesystem::is_directory("/dev/shm", ec) ? "/dev/shm" : std::filesystem::temp_directory_path();
        auto dir = base / ("korvane-fuzz-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        Engine::Paths::SetPersistentDataPath(dir);
        Engine::Log::SetConsoleEnabled(false);
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(DataFolder(), ignored);
        });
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

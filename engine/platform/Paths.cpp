#include "engine/platform/Paths.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <optional>
#include <system_error>

#include <unistd.h>

#include "engine/core/AssetText.h"
#include "engine/core/Log.h"

namespace Engine {
namespace {

std::optional<std::filesystem::path>& DataOverride() {
    static std::optional<std::filesystem::path> dir;
    return dir;
}

std::optional<std::filesystem::path>& AssetsOverride() {
    static std::optional<std::filesystem::path> dir;
    return dir;
}

std::optional<std::filesystem::path>& CacheOverride() {
    static std::optional<std::filesystem::path> dir;
    return dir;
}

std::filesystem::path ExecutableDir() {
    // The program's file does not move while it runs: asked once, not on
    // every asset lookup.
    static const std::filesystem::path dir = [] {
        std::error_code ec;
        const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
        return ec ? std::filesystem::path{} : exe.parent_path();
    }();
    return dir;
}

} // namespace

std::filesystem::path Paths::PersistentDataPath() {
    std::filesystem::path dir;
    if (DataOverride()) {
        dir = *DataOverride();
    } else if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) {
        dir = std::filesystem::path(xdg) / "korvane";
    } else if (const char* home = std::getenv("HOME"); home && *home) {
        dir = std::filesystem::path(home) / ".local" / "share" / "korvane";
    } else {
        dir = std::filesystem::current_path() / "korvane-data";
    }
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec) {
        // Asked for on every file access: say it once per folder and reason.
        static std::string said;
        const std::string line = "Cannot create the data folder " + dir.string() + ": " + ec.message();
        if (line != said) Log::Error(line);
        said = line;
    }
    return dir;
}

void Paths::SetPersistentDataPath(const std::filesystem::path& dir) { DataOverride() = dir; }

std::filesystem::path Paths::AssetsPath() {
    if (AssetsOverride()) return *AssetsOverride();
    if (const char* env = std::getenv("KORVANE_ASSETS"); env && *env) return env;
    // Like the program's folder, whether an assets folder stands beside it
    // is settled for the run: looked at once, not on every asset lookup.
    static const std::filesystem::path installed = [] {
        std::error_code ec;
        if (const auto beside = ExecutableDir() / "assets"; std::filesystem::is_directory(beside, ec)) return beside;
        return std::filesystem::path(KORVANE_ASSETS_DIR);
    }();
    return installed;
}

void Paths::SetAssetsPath(const std::filesystem::path& dir) { AssetsOverride() = dir; }

std::filesystem::path Paths::CachePath() {
    if (CacheOverride()) return *CacheOverride();
    if (const char* xdg = std::getenv("XDG_CACHE_HOME"); xdg && *xdg) return std::filesystem::path(xdg) / "korvane";
    if (const char* home = std::getenv("HOME"); home && *home) return std::filesystem::path(home) / ".cache" / "korvane";
    return std::filesystem::temp_directory_path() / "korvane-cache";
}

void Paths::SetCachePath(const std::filesystem::path& dir) { CacheOverride() = dir; }

namespace {

// The core's text assets come from the assets folder on disk.
const bool kAssetTextReader = [] {
    AssetText::SetReader([](const std::string& relative, std::string& where) -> std::optional<std::string> {
        const auto path = Paths::AssetsPath() / relative;
        where = path.string();
        std::ifstream in(path, std::ios::binary);
        if (!in) return std::nullopt;
        std::ostringstream text;
        text << in.rdbuf();
        if (in.bad()) return std::nullopt;
        return text.str();
    });
    return true;
}();

} // namespace

} // namespace Engine

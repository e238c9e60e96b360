#pragma once
// Where the game keeps its files: the persistent data folder (saves,
// preferences, the local cloud store), the read-only assets and the cache.

#include <filesystem>

namespace Engine {

class Paths {
public:
    // `--data-dir DIR` when given, else $XDG_DATA_HOME/korvane, else
    // ~/.local/share/korvane. Created on first use.
    static std::filesystem::path PersistentDataPath();
    static void SetPersistentDataPath(const std::filesystem::path& dir);

    // The assets folder: set explicitly, else $KORVANE_ASSETS, else "assets"
    // beside the executable, else the source tree's assets (developer builds).
    static std::filesystem::path AssetsPath();
    static void SetAssetsPath(const std::filesystem::path& dir);

    // Files the game can always make again (rasterised pictures): set
    // explicitly, else $XDG_CACHE_HOME/korvane, else ~/.cache/korvane. Not
    // created here; a writer makes what it needs.
    static std::filesystem::path CachePath();
    static void SetCachePath(const std::filesystem::path& dir);
};

} // namespace Engine

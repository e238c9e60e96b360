#pragma once
// A throw-away data folder for the length of a headless run, so that a bot
// playing a level neither reads a player's saves (which would change how
// the level plays) nor stores its stars in them.

#include <filesystem>

namespace Korvane::Bot {

class ScratchDataFolder {
public:
    // Makes an empty folder and points the persistent data path at it.
    ScratchDataFolder();
    // Restores the previous data path and removes the folder.
    ~ScratchDataFolder();
    ScratchDataFolder(const ScratchDataFolder&) = delete;
    ScratchDataFolder& operator=(const ScratchDataFolder&) = delete;

    const std::filesystem::path& path() const { return _path; }

private:
    std::filesystem::path _path;
    std::filesystem::path _previous;
};

} // namespace Korvane::Bot

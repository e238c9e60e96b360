#pragma once
// A throw-away data folder for the length of a headless run, so that a bot
// playing a level, or a screenshot, neither reads a player's saves (which
// would change how the level plays) nor stores anything in them. It may
// start as a copy of the current folder, to show the player's own state
// without touching it.

#include <filesystem>

namespace Korvane {

class ScratchDataFolder {
public:
    // Makes a folder (empty, or a copy of the current data folder) and points
    // the persistent data path at it.
    explicit ScratchDataFolder(bool copyCurrent = false);
    // Restores the previous data path and removes the folder.
    ~ScratchDataFolder();
    ScratchDataFolder(const ScratchDataFolder&) = delete;
    ScratchDataFolder& operator=(const ScratchDataFolder&) = delete;

    const std::filesystem::path& path() const { return _path; }

private:
    std::filesystem::path _path;
    std::filesystem::path _previous;
    std::filesystem::path _previousThrowAway;
};

} // namespace Korvane

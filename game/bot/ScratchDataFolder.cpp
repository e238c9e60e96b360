#include "game/bot/ScratchDataFolder.h"

#include <atomic>
#include <cstdlib>
#include <string>
#include <system_error>

#include <unistd.h>

#include "engine/platform/AtomicFile.h"
#include "engine/platform/BackgroundSaves.h"
#include "engine/platform/Paths.h"
#include "engine/platform/Prefs.h"
#include "game/progress/GameProgress.h"
#include "game/progress/GameSettings.h"

namespace Korvane {
namespace {

std::atomic<int> counter{0};

// Where scratch folders go: the temporary folder the user named (TMPDIR);
// else the memory-backed /dev/shm where it is a writable folder, since a
// run makes, replaces and removes a few dozen small files there without a
// disk's journal (a third of a bot run's system time on /tmp); else the
// system's temporary folder.
std::filesystem::path ScratchRoot() {
    if (const char* named = std::getenv("TMPDIR"); named && *named) return std::filesystem::temp_directory_path();
    std::error_code ec;
    if (std::filesystem::is_directory("/dev/shm", ec) && ::access("/dev/shm", W_OK | X_OK) == 0) return "/dev/shm";
    return std::filesystem::temp_directory_path();
}

// The stores loaded from one folder do not belong to another.
void Forget() {
    SavedData::GameProgress::Unload();
    SavedData::GameSettings::Unload();
}

} // namespace

ScratchDataFolder::ScratchDataFolder(bool copyCurrent)
    : _previous(Engine::Paths::PersistentDataPath()), _previousThrowAway(Engine::AtomicFile::ThrowAwayFolder()) {
    // Saves still on their way (the window writes in the background) land
    // before the folder is copied or left.
    Engine::BackgroundSaves::Wait();
    const std::string name = "korvane-scratch-" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
    _path = ScratchRoot() / name;
    std::error_code ec;
    std::filesystem::remove_all(_path, ec);
    std::filesystem::create_directories(_path, ec);
    if (copyCurrent && std::filesystem::is_directory(_previous, ec))
        std::filesystem::copy(_previous, _path,
                              std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing, ec);
    Forget();
    Engine::Paths::SetPersistentDataPath(_path);
    // Nothing in it outlives the run: no point waiting for the disk.
    Engine::AtomicFile::SetThrowAwayFolder(_path);
    Engine::Prefs::Reload();
}

ScratchDataFolder::~ScratchDataFolder() {
    Forget();
    Engine::BackgroundSaves::Wait();
    Engine::AtomicFile::SetThrowAwayFolder(_previousThrowAway);
    Engine::Paths::SetPersistentDataPath(_previous);
    Engine::Prefs::Reload();
    std::error_code ec;
    std::filesystem::remove_all(_path, ec);
}

} // namespace Korvane

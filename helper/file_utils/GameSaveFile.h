#pragma once
// The game's two small save files ("progress.ank", "setting.ank"), each one
// GameSaveArray in the persistent data folder. The byte layout is fixed by the
// files earlier installations wrote (see NrbfStream.h).
//
// A save never leaves a half-written file behind: the new bytes go to a
// temporary file beside the old one, reach the disk, and then replace it in
// one rename, so a crash or power loss at any instant leaves the old file or
// the new one, whole. Files written in place by older builds may carry a stale
// tail after their end record; loading ignores it.
//
// File names are plain names inside the data folder; a name with a folder part
// or ".." is refused with an error in the log.

#include <cstddef>
#include <optional>
#include <string>

#include "helper/file_utils/GameSaveArray.h"

namespace GameHelper::FileUtils {

class GameSaveFile {
public:
    // Logs "path:" and the full path, then replaces the file. Failures are
    // logged and leave the old file as it was; returns whether the new file is
    // in place. With background saves on (the window), the bytes are taken at
    // once and written on the save thread: it returns true, and a failure is
    // logged and reported in a later frame (see Engine::BackgroundSaves).
    static bool Save(const std::string& fileName, const GameSaveArray& save);

    // The saved object, or no data when the file is missing or cannot be read
    // as a GameSaveArray; then it logs "Error : " and the reason, followed by
    // "File has not been created yet (default values will used) : " and the
    // file name. Never throws. Waits for queued background saves first, as do
    // RemoveInterruptedSave and SetAside.
    static std::optional<GameSaveArray> Load(const std::string& fileName);

    // Copies `originalFileName` to `copyName` (same folder, replacing an older
    // copy, atomically like Save) when the original exists; otherwise does
    // nothing. Returns whether a copy was made (with background saves on:
    // queued after the saves before it, and true).
    static bool CreateLastSaveFileCopy(const std::string& originalFileName, const std::string& copyName);

    // Removes `fileName`.tmp, which a save killed before its rename leaves
    // behind (the file itself is whole). Returns whether there was one.
    static bool RemoveInterruptedSave(const std::string& fileName);

    // Renames a file that cannot be read to `fileName`.bad (replacing an older
    // one), so that the next save does not destroy what may be recovered by
    // hand. Returns whether the file was moved.
    static bool SetAside(const std::string& fileName);

    // Larger files are not ours and are not read into memory.
    static constexpr std::size_t MaxFileSize = std::size_t{1} << 20;
};

} // namespace GameHelper::FileUtils

#pragma once
// Whole-file replacement that survives a kill or power loss at any moment:
// write a temporary file beside the target, flush it to disk, rename it over
// the target, flush the folder. Readers see the old file or the new one.
//
// A kill between creating the temporary file and the rename leaves that
// temporary file behind (".<name>.XXXXXX"); the first write of a target in a
// run removes what earlier runs left for it.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace Engine {

class AtomicFile {
public:
    // `error` says what failed with which file; `systemReason`, when given,
    // receives the system's reason alone ("No space left on device").
    static bool Write(const std::filesystem::path& target, std::string_view bytes, std::string& error,
                      std::string* systemReason = nullptr);
    // The same replacement for a file the program can make again (a cache
    // entry that carries its own checksum): not flushed to the disk, so a
    // power loss may leave it damaged, and its reader then makes it anew.
    static bool WriteCacheFile(const std::filesystem::path& target, std::string_view bytes, std::string& error);
    // Removes the temporary files that interrupted writes of `target` left;
    // returns how many.
    static int RemoveLeftovers(const std::filesystem::path& target);
    // The whole file in one allocation of its own size (a cache entry read
    // back); nothing when it cannot be opened or read to its end.
    static std::optional<std::string> ReadWhole(const std::filesystem::path& file);

    // A folder that is thrown away when its run ends (a bot's scratch data):
    // files under it are still replaced whole, but not flushed to disk, which
    // would only make the run wait. Empty: every file is flushed (the default).
    static void SetThrowAwayFolder(const std::filesystem::path& folder);
    static std::filesystem::path ThrowAwayFolder();
    // Whether a file at `target` must reach the disk before it counts as written.
    static bool NeedsFlush(const std::filesystem::path& target);

private:
    static bool Replace(const std::filesystem::path& target, std::string_view bytes, std::string& error,
                        std::string* systemReason, bool flush);
};

} // namespace Engine

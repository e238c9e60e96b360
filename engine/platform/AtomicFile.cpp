/*
 * Replaces files whole by way of a temporary file in the target's folder. Write and WriteCacheFile
 * both end in Replace and differ in whether the bytes are flushed: Write asks NeedsFlush, which
 * compares the target with the throw-away folder, while WriteCacheFile never flushes. The first
 * Replace of a target in a run also clears its old temporary files. The throw-away folder is
 * shared by all threads and guarded by its own mutex.
 */
#include "engine/platform/AtomicFile.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <mutex>
#include <set>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Engine {

namespace {

// "." + name + "." + the six characters mkstemp fills in.
bool IsLeftoverOf(const std::string& candidate, const std::string& name) {
    // For "save.json" the prefix has 11 characters, so a match has exactly 17. The length check
    // keeps out leftovers of "save.json.bak", which start with the same prefix but have 21.
    const std::string prefix = "." + name + ".";
    return candidate.size() == prefix.size() + 6 && candidate.compare(0, prefix.size(), prefix) == 0;
}

std::mutex throwAwayMutex;
std::filesystem::path throwAwayFolder;

} // namespace

void AtomicFile::SetThrowAwayFolder(const std::filesystem::path& folder) {
    const std::lock_guard lock(throwAwayMutex);
    throwAwayFolder = folder.empty() ? folder : folder.lexically_normal();
}

std::filesystem::path AtomicFile::ThrowAwayFolder() {
    const std::lock_guard lock(throwAwayMutex);
    return throwAwayFolder;
}

bool AtomicFile::NeedsFlush(const std::filesystem::path& target) {
    const std::lock_guard lock(throwAwayMutex);
    if (throwAwayFolder.empty()) return true;
    // Works on the text of the path alone: links are not followed, and a relative target never
    // matches an absolute folder, so it is flushed.
    const std::filesystem::path t = target.lexically_normal();
    // Inside the folder: its every component is a prefix of the target's.
    auto f = throwAwayFolder.begin();
    for (auto it = t.begin(); f != throwAwayFolder.end(); ++f, ++it) {
        if (f->empty()) continue; // a trailing separator
        // Whole components are compared, so "/tmp/run2/a" is not taken to be inside "/tmp/run" as
        // a plain text prefix would suggest.
        if (it == t.end() || *it != *f) return true;
    }
    return false;
}

int AtomicFile::RemoveLeftovers(const std::filesystem::path& target) {
    const std::filesystem::path dir = target.has_parent_path() ? target.parent_path() : std::filesystem::path(".");
    const std::string name = target.filename().string();
    int removed = 0;
    std::error_code ec;
    // A folder that is missing or cannot be read sets `ec` and ends the scan. The separate error
    // codes inside the loop let it go on past a single entry that fails.
    for (std::filesystem::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        if (!IsLeftoverOf(it->path().filename().string(), name)) continue;
        std::error_code isFile;
        if (!it->is_regular_file(isFile)) continue;
        std::error_code gone;
        if (std::filesystem::remove(it->path(), gone)) ++removed;
    }
    return removed;
}

std::optional<std::string> AtomicFile::ReadWhole(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary | std::ios::ate);
    if (!in) return std::nullopt;
    // The file was opened at its end, so the position is its size; reading then starts again from
    // 0.
    const std::streamoff size = in.tellg();
    if (size < 0) return std::nullopt;
    std::string bytes(static_cast<size_t>(size), '\0');
    in.seekg(0);
    // An empty file gives an empty string, not nullopt. A file that has shrunk since it was
    // measured makes the read fail.
    if (size > 0 && !in.read(bytes.data(), size)) return std::nullopt;
    return bytes;
}

bool AtomicFile::Write(const std::filesystem::path& target, std::string_view bytes, std::string& error,
                       std::string* systemReason) {
    return Replace(target, bytes, error, systemReason, NeedsFlush(target));
}

bool AtomicFile::WriteCacheFile(const std::filesystem::path& target, std::string_view bytes, std::string& error) {
    return Replace(target, bytes, error, nullptr, false);
}

bool AtomicFile::Replace(const std::filesystem::path& target, std::string_view bytes, std::string& error,
                         std::string* systemReason, bool flush) {
    const std::filesystem::path dir = target.has_parent_path() ? target.parent_path() : std::filesystem::path(".");
    {
        static std::mutex mutex;
        static std::set<std::string> cleaned;
        const std::lock_guard lock(mutex);
        // The lock is held through the cleanup, so a second thread writing the same path cannot
        // create its temporary file while old ones are being deleted.
        if (cleaned.insert(target.lexically_normal().string()).second) RemoveLeftovers(target);
    }
    const auto noteReason = [systemReason] {
        if (systemReason) *systemReason = std::strerror(errno);
    };
    // The file sits beside the target because rename cannot move a file from one file system to
    // another.
    std::string tmpl = (dir / ("." + target.filename().string() + ".XXXXXX")).string();
    // mkstemp writes the name it chose back into `tmpl`, which the later rename and unlink calls
    // rely on.
    const int fd = ::mkstemp(tmpl.data());
    if (fd < 0) {
        noteReason();
        error = "cannot create a temporary file in " + dir.string() + ": " + std::strerror(errno);
        return false;
    }
    auto fail = [&](const std::string& what) {
        // The reason is taken before close and unlink, as either may change errno.
        noteReason();
        error = what + ": " + std::strerror(errno);
        ::close(fd);
        ::unlink(tmpl.c_str());
        return false;
    };
    size_t written = 0;
    while (written < bytes.size()) {
        // One call may take only part of the bytes: if 4096 of 10000 are written, the next starts
        // at offset 4096 with 5904 left. A call interrupted by a signal is simply repeated.
        const ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
        if (n < 0) {
            if (errno == EINTR) continue;
            return fail("cannot write " + tmpl);
        }
        written += static_cast<size_t>(n);
    }
    // mkstemp creates the file readable by its owner only; this lets other users read the result.
    if (::fchmod(fd, 0644) != 0) return fail("cannot set permissions of " + tmpl);
    // Must come before the rename, or a power loss could leave the new name pointing at bytes that
    // never reached the disk.
    if (flush && ::fsync(fd) != 0) return fail("cannot flush " + tmpl);
    // Does not go through `fail`, which would close the descriptor a second time.
    if (::close(fd) != 0) {
        noteReason();
        error = "cannot close " + tmpl + ": " + std::strerror(errno);
        ::unlink(tmpl.c_str());
        return false;
    }
    if (::rename(tmpl.c_str(), target.c_str()) != 0) {
        noteReason();
        error = "cannot replace " + target.string() + ": " + std::strerror(errno);
        ::unlink(tmpl.c_str());
        return false;
    }
    // The rename itself must reach the disk too.
    if (const int dfd = flush ? ::open(dir.c_str(), O_RDONLY | O_DIRECTORY) : -1; dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
    return true;
}

} // namespace Engine

#include "helper/file_utils/GameSaveFile.h"

#include <cerrno>
#include <cstdint>
#include <exception>
#include <map>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string_view>
#include <system_error>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "engine/core/Log.h"
#include "engine/platform/AtomicFile.h"
#include "engine/platform/BackgroundSaves.h"
#include "engine/platform/Paths.h"
#include "engine/platform/SaveFailures.h"
#include "helper/file_utils/NrbfStream.h"

namespace GameHelper::FileUtils {
namespace {

constexpr std::string_view TempSuffix = ".tmp";

std::string ErrnoText(int error) { return std::error_code(error, std::generic_category()).message(); }

// Why `fileName` is not a plain name inside the data folder, or empty.
std::string FileNameProblem(const std::string& fileName) {
    if (fileName.empty()) return "Save file name is empty";
    if (fileName.find_first_of(std::string_view("/\\\0", 3)) != std::string::npos)
        return "Save file name '" + fileName + "' must not have a folder part";
    if (fileName == "." || fileName.find("..") != std::string::npos)
        return "Save file name '" + fileName + "' must not contain '..'";
    return {};
}

std::string DataFolder() { return Engine::Paths::PersistentDataPath().string(); }

class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : _fd(fd) {}
    ~FileDescriptor() {
        if (_fd >= 0) ::close(_fd);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;

    int Get() const { return _fd; }
    bool IsOpen() const { return _fd >= 0; }

    // Closing reports write-back errors on some file systems, so it is checked.
    bool Close() {
        const int fd = _fd;
        _fd = -1;
        return ::close(fd) == 0;
    }

private:
    int _fd;
};

int OpenRetrying(const char* path, int flags, mode_t mode = 0) {
    int fd;
    do fd = ::open(path, flags | O_CLOEXEC, mode);
    while (fd < 0 && errno == EINTR);
    return fd;
}

bool WriteAll(int fd, const std::uint8_t* data, std::size_t size) {
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size);
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

// Reads up to `limit` bytes; -1 on error, else the count.
ssize_t ReadSome(int fd, std::uint8_t* data, std::size_t limit) {
    ssize_t got;
    do got = ::read(fd, data, limit);
    while (got < 0 && errno == EINTR);
    return got;
}

// Replaces `folder`/`name` with what `writeBody` writes to a descriptor, so
// that the path always names either the old file or the complete new one.
// On failure the old file stays, the temporary file is removed and `error`
// says why.
// `reason` receives the system's reason alone, for the failure report.
template <typename WriteBody>
bool ReplaceFile(const std::string& folder, const std::string& name, WriteBody&& writeBody, std::string& error,
                 std::string& reason) {
    const std::string path = folder + "/" + name;
    const std::string tempPath = path + std::string(TempSuffix);

    FileDescriptor temp(OpenRetrying(tempPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666));
    if (!temp.IsOpen()) {
        reason = ErrnoText(errno);
        error = "Cannot create '" + tempPath + "': " + reason;
        return false;
    }
    const auto fail = [&](const std::string& what) {
        reason = ErrnoText(errno);
        error = what + " '" + tempPath + "': " + reason;
        ::unlink(tempPath.c_str());
        return false;
    };
    if (!writeBody(temp.Get(), error)) {
        reason = ErrnoText(errno);
        ::unlink(tempPath.c_str());
        return false;
    }
    const bool flush = Engine::AtomicFile::NeedsFlush(path);
    if (flush && ::fsync(temp.Get()) != 0) return fail("Cannot flush");
    if (!temp.Close()) return fail("Cannot close");
    if (::rename(tempPath.c_str(), path.c_str()) != 0) {
        const int renameError = errno;
        ::unlink(tempPath.c_str());
        reason = ErrnoText(renameError);
        error = "Cannot replace '" + path + "': " + reason;
        return false;
    }
    // The rename itself reaches the disk only with the folder's entry.
    if (!flush) return true;
    FileDescriptor dir(OpenRetrying(folder.c_str(), O_RDONLY | O_DIRECTORY));
    if (!dir.IsOpen() || ::fsync(dir.Get()) != 0)
        Engine::Log::Warning("Cannot flush the folder '" + folder + "': " + ErrnoText(errno));
    return true;
}

// Replaces `folder`/`copyName` with a copy of `folder`/`originalFileName`.
// A missing original, or one that is no file, is no failure to report: it is
// said here (unless simply missing) and `reason` stays empty.
bool CopyFile(const std::string& folder, const std::string& originalFileName, const std::string& copyName,
              std::string& error, std::string& reason) {
    const std::string sourcePath = folder + "/" + originalFileName;
    FileDescriptor source(OpenRetrying(sourcePath.c_str(), O_RDONLY));
    if (!source.IsOpen()) {
        if (errno != ENOENT) Engine::Log::Error("Cannot open '" + sourcePath + "': " + ErrnoText(errno));
        return false;
    }
    struct stat info {};
    if (::fstat(source.Get(), &info) != 0 || !S_ISREG(info.st_mode)) {
        Engine::Log::Error("'" + sourcePath + "' is not a file that can be copied");
        return false;
    }
    const auto copyBody = [&](int fd, std::string& failure) {
        std::uint8_t buffer[16 * 1024];
        for (;;) {
            const ssize_t got = ReadSome(source.Get(), buffer, sizeof buffer);
            if (got < 0) {
                failure = "Cannot read '" + sourcePath + "': " + ErrnoText(errno);
                return false;
            }
            if (got == 0) return true;
            if (!WriteAll(fd, buffer, static_cast<std::size_t>(got))) {
                failure = "Cannot write the copy of '" + sourcePath + "': " + ErrnoText(errno);
                return false;
            }
        }
    };
    return ReplaceFile(folder, copyName, copyBody, error, reason);
}

// Saves handed to the save thread and not yet written, by path: how many,
// and the bytes the file will hold once they are (unknown after a copy of a
// file whose contents were not queued here). Loading answers from it instead
// of waiting for the disk.
class QueuedSaves {
public:
    struct Entry {
        int jobs = 0;
        std::optional<std::vector<std::uint8_t>> bytes;
    };

    void Queued(const std::string& path, std::optional<std::vector<std::uint8_t>> bytes) {
        const std::lock_guard lock(_mutex);
        Entry& e = _entries[path];
        ++e.jobs;
        e.bytes = std::move(bytes);
    }
    void Written(const std::string& path) {
        const std::lock_guard lock(_mutex);
        const auto it = _entries.find(path);
        if (it != _entries.end() && --it->second.jobs <= 0) _entries.erase(it);
    }
    // No entry: nothing queued for the path.
    std::optional<Entry> Find(const std::string& path) {
        const std::lock_guard lock(_mutex);
        const auto it = _entries.find(path);
        if (it == _entries.end()) return std::nullopt;
        return it->second;
    }

private:
    std::mutex _mutex;
    std::map<std::string, Entry> _entries;
};

QueuedSaves& Queue() {
    static QueuedSaves queue;
    return queue;
}

std::vector<std::uint8_t> ReadWholeFile(const std::string& path) {
    FileDescriptor file(OpenRetrying(path.c_str(), O_RDONLY));
    if (!file.IsOpen()) {
        if (errno == ENOENT) throw std::runtime_error("Could not find file '" + path + "'.");
        throw std::runtime_error("Cannot open '" + path + "': " + ErrnoText(errno));
    }
    struct stat info {};
    if (::fstat(file.Get(), &info) != 0) throw std::runtime_error("Cannot read '" + path + "': " + ErrnoText(errno));
    if (!S_ISREG(info.st_mode)) throw std::runtime_error("'" + path + "' is not a file.");
    if (static_cast<std::uintmax_t>(info.st_size) > GameSaveFile::MaxFileSize)
        throw std::runtime_error("'" + path + "' is " + std::to_string(info.st_size) +
                                 " bytes long, too long for a save file.");

    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(info.st_size));
    std::size_t size = 0;
    while (size < bytes.size()) {
        const ssize_t got = ReadSome(file.Get(), bytes.data() + size, bytes.size() - size);
        if (got < 0) throw std::runtime_error("Cannot read '" + path + "': " + ErrnoText(errno));
        if (got == 0) break; // shrank while we read: decode what is there
        size += static_cast<std::size_t>(got);
    }
    bytes.resize(size);
    return bytes;
}

} // namespace

bool GameSaveFile::Save(const std::string& fileName, const GameSaveArray& save) {
    if (const std::string problem = FileNameProblem(fileName); !problem.empty()) {
        Engine::Log::Error(problem);
        return false;
    }
    const std::string folder = DataFolder();
    Engine::Log::Info("path:" + folder + "/" + fileName);

    std::vector<std::uint8_t> bytes;
    try {
        bytes = Nrbf::Encode(save);
    } catch (const std::exception& e) {
        Engine::Log::Error(e.what());
        return false;
    }

    // The bytes are taken now; the writing may wait for the disk on the
    // save thread (see BackgroundSaves).
    const std::string path = folder + "/" + fileName;
    const bool queued = Engine::BackgroundSaves::Enabled();
    if (queued) Queue().Queued(path, bytes);
    const auto write = [folder, fileName, path, queued, bytes = std::move(bytes)](std::string& error,
                                                                                 std::string& reason) {
        const auto writeStream = [&bytes](int fd, std::string& failure) {
            if (WriteAll(fd, bytes.data(), bytes.size())) return true;
            failure = "Cannot write the save stream: " + ErrnoText(errno);
            return false;
        };
        const bool written = ReplaceFile(folder, fileName, writeStream, error, reason);
        if (queued) Queue().Written(path);
        return written;
    };
    return Engine::BackgroundSaves::Run(write, [path](const std::string& error, const std::string& reason) {
        Engine::Log::Error(error);
        Engine::SaveFailures::Report(Engine::SaveFailures::CauseFor(path, reason));
    });
}

std::optional<GameSaveArray> GameSaveFile::Load(const std::string& fileName) {
    try {
        if (const std::string problem = FileNameProblem(fileName); !problem.empty())
            throw std::invalid_argument(problem);
        const std::string path = DataFolder() + "/" + fileName;
        // A save still queued is what the file is about to hold.
        if (const auto queued = Queue().Find(path)) {
            if (queued->bytes) return Nrbf::Decode(*queued->bytes);
            Engine::BackgroundSaves::Wait();
        }
        const std::vector<std::uint8_t> bytes = ReadWholeFile(path);
        return Nrbf::Decode(bytes);
    } catch (const std::exception& e) {
        // A first run has no files yet; the callers fall back to defaults, so
        // this is a warning, not an error.
        Engine::Log::Warning("Error : " + std::string(e.what()));
        Engine::Log::Warning("File has not been created yet (default values will used) : " + fileName);
        return std::nullopt;
    }
}

bool GameSaveFile::RemoveInterruptedSave(const std::string& fileName) {
    if (!FileNameProblem(fileName).empty()) return false;
    // With a save of the file still queued, its temporary file is that
    // save's own, not one left by an interrupted run.
    if (Queue().Find(DataFolder() + "/" + fileName)) return false;
    const std::string tempPath = DataFolder() + "/" + fileName + std::string(TempSuffix);
    if (::unlink(tempPath.c_str()) != 0) return false;
    Engine::Log::Info("Removed " + tempPath + ", left by a save that was interrupted");
    return true;
}

bool GameSaveFile::SetAside(const std::string& fileName) {
    if (!FileNameProblem(fileName).empty()) return false;
    if (Queue().Find(DataFolder() + "/" + fileName)) Engine::BackgroundSaves::Wait();
    const std::string path = DataFolder() + "/" + fileName;
    const std::string bad = path + ".bad";
    if (::rename(path.c_str(), bad.c_str()) != 0) {
        if (errno != ENOENT) Engine::Log::Error("Cannot set '" + path + "' aside as '" + bad + "': " + ErrnoText(errno));
        return false;
    }
    Engine::Log::Warning("'" + path + "' cannot be read; it is kept as '" + bad + "'");
    return true;
}

bool GameSaveFile::CreateLastSaveFileCopy(const std::string& originalFileName, const std::string& copyName) {
    for (const std::string* name : {&originalFileName, &copyName}) {
        if (const std::string problem = FileNameProblem(*name); !problem.empty()) {
            Engine::Log::Error(problem);
            return false;
        }
    }
    // Copied from the file as the queued saves leave it: the copy is written
    // in turn after them.
    const std::string folder = DataFolder();
    const std::string copyPath = folder + "/" + copyName;
    const bool queued = Engine::BackgroundSaves::Enabled();
    if (queued) {
        const auto source = Queue().Find(folder + "/" + originalFileName);
        Queue().Queued(copyPath, source ? source->bytes : std::nullopt);
    }
    const auto copy = [folder, originalFileName, copyName, copyPath, queued](std::string& error, std::string& reason) {
        const bool copied = CopyFile(folder, originalFileName, copyName, error, reason);
        if (queued) Queue().Written(copyPath);
        return copied;
    };
    return Engine::BackgroundSaves::Run(copy, [copyPath](const std::string& error, const std::string& reason) {
        if (reason.empty()) return; // no original to copy, or it was no file: already said
        Engine::Log::Error(error);
        Engine::SaveFailures::Report(Engine::SaveFailures::CauseFor(copyPath, reason));
    });
}

} // namespace GameHelper::FileUtils

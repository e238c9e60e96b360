/*
 * Sends each message to the live captures, then to the log file if one is set, then to the console
 * if it is switched on. Write does this under one process-wide lock, which SetFile,
 * SetFlushEveryLine, Flush and the making and ending of captures also take. The file and console
 * loggers are spdlog objects created at the first line that needs them, so settings made earlier
 * are kept in FileLog and applied on opening.
 */
#include "engine/core/Log.h"

#include <algorithm>
#include <cstdio>

#include <filesystem>
#include <mutex>

#include <spdlog/sinks/rotating_file_sink.h>
#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>

namespace Engine {
namespace {

// Lines may come from a thread of a start (the window opening beside the
// first scene); one at a time.
std::recursive_mutex& WriteLock() {
    static std::recursive_mutex lock;
    return lock;
}

// Holds plain pointers without owning them; a Capture enters itself when made and takes itself out
// when destroyed.
std::vector<Log::Capture*>& Captures() {
    static std::vector<Log::Capture*> captures;
    return captures;
}

bool& ConsoleSwitch() {
    static bool enabled = true;
    return enabled;
}

// With one older copy kept, the two files together stay near 8 MiB.
constexpr size_t LogFileBytes = 4 * 1024 * 1024;
constexpr size_t LogFileCopies = 1;

// `logger` stays null until the first line is written. `failed` stops further attempts to open the
// path until SetFile names a different one.
struct FileLog {
    std::string path;
    std::shared_ptr<spdlog::logger> logger;
    bool failed = false;
    bool flushEveryLine = true;
};

// spdlog flushes at the given level and above, so warnings and errors go straight out in either
// mode.
spdlog::level::level_enum FlushLevel(const FileLog& f) {
    return f.flushEveryLine ? spdlog::level::info : spdlog::level::warn;
}

FileLog& LogFile() {
    static FileLog file;
    return file;
}

spdlog::logger* OpenFile() {
    FileLog& f = LogFile();
    // Covers an open file, an earlier failure and no path at all; in the last two cases the result
    // is null and Write skips the file.
    if (f.logger || f.failed || f.path.empty()) return f.logger.get();
    try {
        std::error_code ec;
        // An error here is ignored on purpose of the `ec` overload: if the folder is really
        // unusable, opening the sink throws and is handled below.
        std::filesystem::create_directories(std::filesystem::path(f.path).parent_path(), ec);
        auto sink = std::make_shared<spdlog::sinks::rotating_file_sink_mt>(f.path, LogFileBytes, LogFileCopies);
        f.logger = std::make_shared<spdlog::logger>("korvane-file", sink);
        f.logger->set_pattern("%Y-%m-%d %H:%M:%S.%e [%l] %v");
        f.logger->set_level(spdlog::level::info);
        f.logger->flush_on(FlushLevel(f));
    } catch (const std::exception& e) {
        f.failed = true;
        // Goes directly to stderr because this runs inside Write, where a Log call would start
        // another Write.
        if (ConsoleSwitch())
            std::fprintf(stderr, "the log file %s cannot be written: %s\n", f.path.c_str(), e.what());
    }
    return f.logger.get();
}

spdlog::logger& Console() {
    static std::shared_ptr<spdlog::logger> logger = [] {
        auto sink = std::make_shared<spdlog::sinks::stderr_color_sink_mt>();
        auto l = std::make_shared<spdlog::logger>("korvane", sink);
        l->set_pattern("[%l] %v");
        l->set_level(spdlog::level::info);
        return l;
    }();
    return *logger;
}

} // namespace

void Log::Info(std::string_view message) { Write(LogLevel::Info, message); }
void Log::Warning(std::string_view message) { Write(LogLevel::Warning, message); }
void Log::Error(std::string_view message) { Write(LogLevel::Error, message); }

void Log::Write(LogLevel level, std::string_view message) {
    const std::lock_guard lock(WriteLock());
    // Each capture stores its own copy of the text, since the view may not outlive the call.
    for (Capture* capture : Captures()) capture->_entries.push_back({level, std::string(message)});
    const auto spdLevel = level == LogLevel::Info      ? spdlog::level::info
                          : level == LogLevel::Warning ? spdlog::level::warn
                                                       : spdlog::level::err;
    // Passed as an argument, never as the format string, so braces stay text.
    if (spdlog::logger* file = OpenFile()) file->log(spdLevel, "{}", message);
    if (ConsoleSwitch()) Console().log(spdLevel, "{}", message);
}

void Log::SetConsoleEnabled(bool enabled) { ConsoleSwitch() = enabled; }
bool Log::ConsoleEnabled() { return ConsoleSwitch(); }

void Log::SetFile(const std::string& path) {
    const std::lock_guard lock(WriteLock());
    FileLog& f = LogFile();
    // The same path again changes nothing, not even a failed state. To retry a file that could not
    // be opened, set "" first and then the path.
    if (f.path == path) return;
    if (f.logger) f.logger->flush();
    f.logger.reset();
    f.failed = false;
    f.path = path;
}

const std::string& Log::File() { return LogFile().path; }

void Log::SetFlushEveryLine(bool everyLine) {
    const std::lock_guard lock(WriteLock());
    FileLog& f = LogFile();
    f.flushEveryLine = everyLine;
    // Changes a file already open; one not yet open picks the setting up in OpenFile.
    if (f.logger) f.logger->flush_on(FlushLevel(f));
}

void Log::Flush() {
    const std::lock_guard lock(WriteLock());
    if (FileLog& f = LogFile(); f.logger) f.logger->flush();
}

Log::Capture::Capture() {
    const std::lock_guard lock(WriteLock());
    Captures().push_back(this);
}

Log::Capture::~Capture() {
    const std::lock_guard lock(WriteLock());
    auto& captures = Captures();
    // Removed by address, so captures may end in any order.
    captures.erase(std::remove(captures.begin(), captures.end(), this), captures.end());
}

bool Log::Capture::Contains(std::string_view text) const { return Count(text) > 0; }

bool Log::Capture::Contains(LogLevel level, std::string_view text) const {
    return std::any_of(_entries.begin(), _entries.end(), [&](const LogEntry& e) {
        return e.level == level && e.text.find(text) != std::string::npos;
    });
}

// Counts lines, not occurrences: a line "hit hit" adds one for "hit". An empty text matches every
// line.
int Log::Capture::Count(std::string_view text) const {
    return static_cast<int>(std::count_if(_entries.begin(), _entries.end(), [&](const LogEntry& e) {
        return e.text.find(text) != std::string::npos;
    }));
}

} // namespace Engine

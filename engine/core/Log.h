#pragma once
// The engine log. Messages are written verbatim: braces in them are text, not
// format fields. Tests capture what was written with Log::Capture.

#include <string>
#include <string_view>
#include <vector>

namespace Engine {

enum class LogLevel { Info, Warning, Error };

struct LogEntry {
    LogLevel level;
    std::string text;
};

class Log {
public:
    static void Info(std::string_view message);
    static void Warning(std::string_view message);
    static void Error(std::string_view message);
    static void Write(LogLevel level, std::string_view message);

    // Silences the console (tests and headless tools keep their output clean);
    // captures still see everything.
    static void SetConsoleEnabled(bool enabled);
    static bool ConsoleEnabled();

    // Also writes every line to this file (appended, with the time; the file
    // is opened at the first line and rolls over to "<name>.1" past a few
    // megabytes). An empty path stops the file. A file that cannot be opened
    // leaves the console as the only output.
    static void SetFile(const std::string& path);
    static const std::string& File();
    // Whether each line reaches the file as it is written (the default: a
    // window that is killed keeps its log to the last line). Off, plain
    // lines wait in the file's buffer until a warning or an error, a full
    // buffer, Flush() or the file's closing writes them out: a headless run
    // that logs a few dozen lines makes one write instead of one per line.
    static void SetFlushEveryLine(bool everyLine);
    // Writes out what the file's buffer holds.
    static void Flush();

    // While alive, records every line written. Captures nest: each sees the
    // lines written during its own lifetime.
    class Capture {
    public:
        Capture();
        ~Capture();
        Capture(const Capture&) = delete;
        Capture& operator=(const Capture&) = delete;

        const std::vector<LogEntry>& Entries() const { return _entries; }
        bool Contains(std::string_view text) const;
        bool Contains(LogLevel level, std::string_view text) const;
        int Count(std::string_view text) const;
        void Clear() { _entries.clear(); }

    private:
        friend class Log;
        std::vector<LogEntry> _entries;
    };
};

} // namespace Engine

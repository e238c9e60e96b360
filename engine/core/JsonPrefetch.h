#pragma once
// JSON files read and parsed ahead, on a thread of their own, while the main
// thread does other work: opening a level reads its scene file and the
// prefabs it names (the interface's prefab alone is over 100 KB of text),
// and the entry scene's set-up comes first.
//
// A reader that wants a file takes its parse with Take() and hands over the
// text it read itself: the parse is used only when it was made from the
// very same text, so a file that changed in between is parsed again by the
// reader, and what a reader builds never depends on whether a prefetch ran.
// A parse that failed gives the same exception again (rethrown at Take), so
// messages do not change either.

#include <exception>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace Engine {

class JsonPrefetch {
public:
    // Further files a parsed file names (absolute paths), read after it.
    using Follow = std::function<std::vector<std::filesystem::path>(const nlohmann::json& parsed)>;

    // Starts reading and parsing `files` in order (and what `follow` finds
    // in each, once), on a thread of its own. Files already asked for (or
    // kept) are not read again.
    static void Start(std::vector<std::filesystem::path> files, Follow follow = nullptr);

    // Keeps a parse made on this thread for the reader of `file`.
    static void Keep(const std::filesystem::path& file, std::string text, nlohmann::json json);

    // The parse of `file`, waited for if it is under way, when one was
    // started and was made from `text`; it is handed over once. Rethrows
    // the parse's exception for a text that is no valid JSON. Empty when
    // no parse of this text was made, or when it had not begun yet (the
    // file is then the caller's to parse, and is not read ahead any more).
    static std::optional<nlohmann::json> Take(const std::filesystem::path& file, const std::string& text);

    // Waits until every file asked for is parsed (what follows included).
    static void Finish();

    // Waits for the thread and drops what was not taken.
    static void Reset();
};

} // namespace Engine

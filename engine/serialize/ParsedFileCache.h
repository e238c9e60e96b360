#pragma once
// Large JSON asset files (the level interface's prefab is 120 KB, a level's
// scene about 10 KB) parsed
// once and kept on disk in a binary form of the parsed tree, which a later
// run reads back in a fraction of the time of parsing the text.
//
// An entry is keyed by the text's content (a hash of its bytes and its
// length); it holds that key, the length of the binary form and a checksum
// of it. Entries are written whole or not at all (a temporary file renamed
// over the entry). An entry that is short, damaged, of another format
// version or made from other text is ignored: the text is parsed and the
// entry written again. The tree read back is the very tree the text parses
// to (the same kinds of numbers, the same bits). Text that is not valid
// JSON fails exactly as JsonLimits::Parse fails, and is never kept. A cache
// folder that cannot be written only costs the parse; nothing fails.
//
// Safe to use from several threads and processes at once.

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <string_view>

#include <nlohmann/json.hpp>

namespace Engine {

class ParsedFileCache {
public:
    // Bumped whenever the entry layout changes.
    static constexpr uint32_t FormatVersion = 1;
    // Shorter texts parse faster than an entry is found and read.
    static constexpr size_t MinTextSize = 8 * 1024;

    // `folder` empty: nothing is kept, every text is parsed.
    explicit ParsedFileCache(std::filesystem::path folder);
    // The cache the game's asset readers use: "parsed" under the engine's
    // cache path as it is now.
    static ParsedFileCache& Shared();

    // The tree of `text`: from its entry when that is sound, else parsed
    // (and the entry written). Throws what JsonLimits::Parse throws.
    nlohmann::json Parse(std::string_view text);

    std::filesystem::path EntryPath(std::string_view text) const;
    static uint64_t HashBytes(std::string_view bytes);

    const std::filesystem::path& folder() const { return _folder; }
    int hits() const { return _hits; }
    int misses() const { return _misses; }
    int rejected() const { return _rejected; } // entries found but not usable

private:
    std::filesystem::path _folder;
    std::atomic<int> _hits{0}, _misses{0}, _rejected{0};
};

} // namespace Engine

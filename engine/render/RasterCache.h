#pragma once
// Vector pictures rasterised once and kept on disk, so a later run (or a
// later scene) reads the pixels back instead of drawing the SVG again.
//
// An entry is keyed by the SVG file's content, the scale it was drawn at and
// the entry format version; it holds the picture's size, its premultiplied
// RGBA pixels and a checksum of them. Entries are written whole or not at
// all (a temporary file renamed over the entry). An entry that is short,
// damaged, of another format version or made from other content is ignored:
// the picture is drawn from the SVG and the entry written again. A cache
// folder that cannot be written only costs the drawing; nothing fails.
//
// Safe to use from several threads at once (the texture cache decodes the
// pictures of a frame in parallel).

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "engine/render/PixelImage.h"

namespace Engine {

class RasterCache {
public:
    // Bumped whenever the entry layout or the way SVGs are rasterised
    // changes; entries of other versions are drawn again.
    static constexpr uint32_t FormatVersion = 1;

    // `folder` empty: no disk cache, every SVG is drawn.
    explicit RasterCache(std::filesystem::path folder);
    // The folder the game uses: "pictures" under the engine's cache path.
    static std::filesystem::path DefaultFolder();

    // The SVG at `scale` times its own size: from its entry when that is
    // sound, else rasterised (and the entry written). Empty with `error` set
    // when the SVG cannot be read or drawn.
    std::optional<PixelImage> Load(const std::filesystem::path& svg, float scale, std::string& error);

    // Where the entry for this content and scale lives.
    std::filesystem::path EntryPath(uint64_t contentHash, float scale) const;
    static uint64_t HashBytes(const std::string& bytes);

    const std::filesystem::path& folder() const { return _folder; }
    int hits() const { return _hits; }
    int misses() const { return _misses; }
    int rejected() const { return _rejected; } // entries found but not usable

private:
    std::optional<PixelImage> Read(const std::filesystem::path& entry, uint64_t hash, float scale);
    void Write(const std::filesystem::path& entry, uint64_t hash, float scale, const PixelImage& image);

    std::filesystem::path _folder;
    std::atomic<int> _hits{0}, _misses{0}, _rejected{0};
    std::atomic<bool> _warnedWrite{false};
};

} // namespace Engine

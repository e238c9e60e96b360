#pragma once
// Every glyph any text has drawn, rasterised once and kept in a few glyph
// pages (textures the renderer uploads when they change). Drawing a label
// whose glyphs are already here rasterises nothing.

#include <cstdint>
#include <map>
#include <memory>
#include <tuple>
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/Texture.h"

namespace Engine {

class FontFace;

struct AtlasGlyph {
    int page = -1;        // -1: the glyph has no picture (a space)
    Vector2 uvMin{0, 0};  // top-left
    Vector2 uvMax{0, 0};  // bottom-right
    int width = 0, height = 0, left = 0, top = 0;
};

class GlyphAtlas {
public:
    static GlyphAtlas& Instance();

    const AtlasGlyph& Get(FontFace& face, uint32_t glyph, int pixelSize, bool bold, bool italic);
    const std::shared_ptr<Texture>& page(int index) const { return _pages[static_cast<size_t>(index)].texture; }
    int pageCount() const { return static_cast<int>(_pages.size()); }
    size_t glyphCount() const { return _glyphs.size(); }
    // Glyphs rasterised so far (a warm atlas stops counting).
    int64_t rasterized() const { return _rasterized; }

    static constexpr int PageSize = 1024;

private:
    struct Page {
        std::shared_ptr<Texture> texture;
        int shelfY = 0, shelfHeight = 0, x = 0;
        bool dirty = false;
    };
    using Key = std::tuple<const FontFace*, uint32_t, int, int>;
    std::map<Key, AtlasGlyph> _glyphs;
    std::vector<Page> _pages;
    int64_t _rasterized = 0;
};

} // namespace Engine

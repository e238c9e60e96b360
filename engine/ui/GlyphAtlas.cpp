/*
 * Packs glyph pictures into texture pages and remembers where each one went. Get looks the glyph
 * up by face, index, size and style; on a miss it rasterises it, places it on the last page or a
 * new one, copies the pixels and records the texture coordinates. Entries are not removed here,
 * and map references stay valid as it grows.
 */
#include "engine/ui/GlyphAtlas.h"

#include <cstring>

#include "engine/ui/FontFace.h"

namespace Engine {

GlyphAtlas& GlyphAtlas::Instance() {
    static GlyphAtlas atlas;
    return atlas;
}

const AtlasGlyph& GlyphAtlas::Get(FontFace& face, uint32_t glyph, int pixelSize, bool bold, bool italic) {
    // The face's address is part of the key, which works because FontFace::Open keeps its faces
    // for the run.
    const Key key{&face, glyph, pixelSize, (bold ? 1 : 0) | (italic ? 2 : 0)};
    if (auto it = _glyphs.find(key); it != _glyphs.end()) return it->second;
    // Stored before rasterising, so spaces, failures and oversized glyphs stay with page -1 and
    // are not tried again.
    AtlasGlyph& out = _glyphs[key];
    GlyphBitmap bm;
    ++_rasterized;
    if (!face.Rasterize(glyph, pixelSize, bold, italic, bm) || bm.image.empty()) return out;
    const int pad = 1;
    const int w = bm.image.width(), h = bm.image.height();
    if (w + 2 * pad > PageSize || h + 2 * pad > PageSize) return out;
    // Fills shelves from left to right. At x 1000 a glyph 30 wide needs 32 with padding, which
    // passes 1024, so a new shelf starts below the tallest glyph of the current one.
    auto place = [&](Page& p, int& x, int& y) {
        if (p.x + w + 2 * pad > PageSize) {
            p.shelfY += p.shelfHeight;
            p.shelfHeight = 0;
            p.x = 0;
        }
        if (p.shelfY + h + 2 * pad > PageSize) return false;
        x = p.x + pad;
        y = p.shelfY + pad;
        p.x += w + 2 * pad;
        p.shelfHeight = std::max(p.shelfHeight, h + 2 * pad);
        return true;
    };
    int x = 0, y = 0;
    if (_pages.empty() || !place(_pages.back(), x, y)) {
        Page p;
        // Coverage only: a quarter of the memory of a colour page, here and
        // in the GL driver.
        p.texture = std::make_shared<Texture>(PageSize, PageSize, 1);
        p.texture->SetName("glyph page " + std::to_string(_pages.size()));
        _pages.push_back(std::move(p));
        // Cannot fail on an empty page, as the size was checked above.
        place(_pages.back(), x, y);
    }
    Page& p = _pages.back();
    PixelImage& pixels = p.texture->pixels();
    for (int row = 0; row < h; ++row)
        std::memcpy(pixels.pixel(x, y + row), bm.image.pixel(0, row), static_cast<size_t>(w));
    p.texture->Apply({x, y, w, h});
    out.page = static_cast<int>(_pages.size()) - 1;
    const float s = 1.0f / PageSize;
    out.uvMin = {x * s, y * s};
    out.uvMax = {(x + w) * s, (y + h) * s};
    out.width = w;
    out.height = h;
    out.left = bm.left;
    out.top = bm.top;
    return out;
}

} // namespace Engine

/*
 * Packs RGBA pictures into pages by shelves: rows filled left to right and stacked downwards. Add
 * finds a spot through Place, growing or opening pages as needed, then queues a bordered copy on
 * the page, which TakePatches later hands over. Growth moves no pixels but outdates texture
 * coordinates given out earlier, so holders of regions watch layoutVersion() and call Refresh.
 */
#include "engine/render/TextureAtlas.h"

#include <algorithm>
#include <cstring>

namespace Engine {

// _pageSize is declared before _firstPageSize, so it is already set when it bounds the clamp; its
// minimum of 16 keeps the clamp's range in order.
TextureAtlas::TextureAtlas(int pageSize, int padding, int firstPageSize)
    : _pageSize(std::max(pageSize, 16)), _padding(std::max(padding, 0)),
      _firstPageSize(std::clamp(firstPageSize, 16, _pageSize)) {}

bool TextureAtlas::Place(Page& page, int w, int h, int& outX, int& outY) const {
    if (page.single) return false;
    // The shortest shelf that fits wastes the least height.
    Shelf* best = nullptr;
    // A shelf stores no width of its own; testing against page.width lets old shelves run on to
    // the right once the page has grown.
    for (auto& shelf : page.shelves)
        if (shelf.height >= h && shelf.nextX + w <= page.width && (!best || shelf.height < best->height)) best = &shelf;
    // For h = 20 a shelf up to 40 high is taken at once; a taller one waits until no new shelf
    // fits below.
    if (best && best->height <= h * 2) {
        outX = best->nextX;
        outY = best->y;
        best->nextX += w;
        return true;
    }
    if (page.nextShelfY + h <= page.height && w <= page.width) {
        page.shelves.push_back({page.nextShelfY, h, w});
        outX = 0;
        outY = page.nextShelfY;
        page.nextShelfY += h;
        return true;
    }
    if (best) {
        outX = best->nextX;
        outY = best->y;
        best->nextX += w;
        return true;
    }
    return false;
}

TextureAtlas::Patch TextureAtlas::Bordered(const PixelImage& image) const {
    const int w = image.width(), h = image.height(), pad = _padding;
    Patch patch;
    patch.image = PixelImage(w + 2 * pad, h + 2 * pad);
    for (int row = 0; row < h + 2 * pad; ++row) {
        // Clamping repeats the edge rows: with h = 6 and pad = 2, rows 0 to 2 read source row 0
        // and rows 7 to 9 read source row 5.
        const int sy = std::clamp(row - pad, 0, h - 1);
        uint8_t* dst = patch.image.pixel(0, row);
        const uint8_t* src = image.pixel(0, sy);
        for (int col = 0; col < pad; ++col) std::memcpy(dst + col * 4, src, 4);
        std::memcpy(dst + pad * 4, src, static_cast<size_t>(w) * 4);
        for (int col = 0; col < pad; ++col) std::memcpy(dst + (pad + w + col) * 4, src + (w - 1) * 4, 4);
    }
    return patch;
}

AtlasRegion TextureAtlas::Add(const PixelImage& image) {
    // The default region has page -1, so valid() is false and callers can tell nothing was placed.
    if (image.empty() || image.channels() != 4) return {};
    const int w = image.width() + 2 * _padding;
    const int h = image.height() + 2 * _padding;

    Page* target = nullptr;
    int x = 0, y = 0;
    int index = 0;
    // Larger than a first page: a page of its own, of its own size (a
    // full-screen backdrop would otherwise make a shared page four times
    // its size).
    if (w > _firstPageSize || h > _firstPageSize) {
        Page page;
        page.width = w;
        page.height = h;
        // Keeps later pictures off this page: Place refuses it and the growth loop skips it.
        page.single = true;
        _pages.push_back(std::move(page));
        index = static_cast<int>(_pages.size()) - 1;
        target = &_pages.back();
    } else {
        for (size_t i = 0; i < _pages.size() && !target; ++i) {
            Page& page = _pages[i];
            // A page that is full grows before the next one opens: one
            // texture for as long as the largest page size allows.
            bool placed = Place(page, w, h, x, y);
            while (!placed && !page.single && page.width < _pageSize) {
                page.width = std::min(page.width * 2, _pageSize);
                page.height = std::min(page.height * 2, _pageSize);
                // Regions already on this page now have coordinates for the old size.
                ++_layoutVersion;
                placed = Place(page, w, h, x, y);
            }
            if (placed) {
                target = &page;
                index = static_cast<int>(i);
            }
        }
        if (!target) {
            Page page;
            page.width = page.height = _firstPageSize;
            while (page.width < std::max(w, h)) page.width = page.height = std::min(page.width * 2, _pageSize);
            _pages.push_back(std::move(page));
            index = static_cast<int>(_pages.size()) - 1;
            target = &_pages.back();
            Place(*target, w, h, x, y);
        }
    }
    Patch patch = Bordered(image);
    patch.x = x;
    patch.y = y;
    target->patches.push_back(std::move(patch));
    ++target->version;

    AtlasRegion r;
    r.page = index;
    r.x = x + _padding;
    r.y = y + _padding;
    r.width = image.width();
    r.height = image.height();
    // Done last, so the coordinates use the page's size after any growth.
    Refresh(r);
    return r;
}

void TextureAtlas::Refresh(AtlasRegion& r) const {
    if (r.page < 0 || r.page >= pageCount()) return;
    const float pw = static_cast<float>(pageWidth(r.page));
    const float ph = static_cast<float>(pageHeight(r.page));
    // A left edge at x = 2 gives 2/512 on a 512 page and 2/1024 once it has doubled.
    r.uvMin = {static_cast<float>(r.x) / pw, static_cast<float>(r.y) / ph};
    r.uvMax = {static_cast<float>(r.x + r.width) / pw, static_cast<float>(r.y + r.height) / ph};
}

std::vector<TextureAtlas::Patch> TextureAtlas::TakePatches(int index) {
    std::vector<Patch> out;
    // The swap leaves the page's list empty, so each patch is handed out once; index must name an
    // existing page.
    out.swap(_pages[static_cast<size_t>(index)].patches);
    return out;
}

} // namespace Engine

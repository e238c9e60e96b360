#include "engine/render/TextureAtlas.h"

#include <algorithm>
#include <cstring>

namespace Engine {

TextureAtlas::TextureAtlas(int pageSize, int padding) : _pageSize(std::max(pageSize, 16)), _padding(std::max(padding, 0)) {}

bool TextureAtlas::Place(Page& page, int w, int h, int& outX, int& outY) const {
    if (page.single) return false;
    // The shortest shelf that fits wastes the least height.
    Shelf* best = nullptr;
    for (auto& shelf : page.shelves)
        if (shelf.height >= h && shelf.nextX + w <= _pageSize && (!best || shelf.height < best->height)) best = &shelf;
    if (best && best->height <= h * 2) {
        outX = best->nextX;
        outY = best->y;
        best->nextX += w;
        return true;
    }
    if (page.nextShelfY + h <= _pageSize && w <= _pageSize) {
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

void TextureAtlas::Blit(Page& page, const PixelImage& image, int x, int y) const {
    const int w = image.width(), h = image.height(), pad = _padding;
    PixelImage& dst = page.image;
    for (int row = -pad; row < h + pad; ++row) {
        const int sy = std::clamp(row, 0, h - 1);
        const int dy = y + pad + row;
        if (dy < 0 || dy >= dst.height()) continue;
        for (int col = -pad; col < w + pad; ++col) {
            const int sx = std::clamp(col, 0, w - 1);
            const int dx = x + pad + col;
            if (dx < 0 || dx >= dst.width()) continue;
            std::memcpy(dst.pixel(dx, dy), image.pixel(sx, sy), 4);
        }
    }
}

AtlasRegion TextureAtlas::Add(const PixelImage& image) {
    if (image.empty()) return {};
    const int w = image.width() + 2 * _padding;
    const int h = image.height() + 2 * _padding;

    Page* target = nullptr;
    int x = 0, y = 0;
    int index = 0;
    if (w > _pageSize || h > _pageSize) {
        Page page;
        page.image = PixelImage(w, h);
        page.single = true;
        _pages.push_back(std::move(page));
        index = static_cast<int>(_pages.size()) - 1;
        target = &_pages.back();
    } else {
        for (size_t i = 0; i < _pages.size() && !target; ++i)
            if (Place(_pages[i], w, h, x, y)) {
                target = &_pages[i];
                index = static_cast<int>(i);
            }
        if (!target) {
            Page page;
            page.image = PixelImage(_pageSize, _pageSize);
            _pages.push_back(std::move(page));
            index = static_cast<int>(_pages.size()) - 1;
            target = &_pages.back();
            Place(*target, w, h, x, y);
        }
    }
    Blit(*target, image, x, y);
    ++target->version;

    AtlasRegion r;
    r.page = index;
    r.x = x + _padding;
    r.y = y + _padding;
    r.width = image.width();
    r.height = image.height();
    const float pw = static_cast<float>(target->image.width());
    const float ph = static_cast<float>(target->image.height());
    r.uvMin = {static_cast<float>(r.x) / pw, static_cast<float>(r.y) / ph};
    r.uvMax = {static_cast<float>(r.x + r.width) / pw, static_cast<float>(r.y + r.height) / ph};
    return r;
}

} // namespace Engine

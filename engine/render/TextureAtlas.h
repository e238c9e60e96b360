#pragma once
// Packs many small pictures into a few large pages, so that sprites with
// different pictures still share one texture and draw in one call. Pages are
// CPU images; the GL renderer uploads the pages that changed.
//
// Each picture gets a border of copies of its own edge pixels, so filtering
// at the edge of a sprite never picks up its neighbour in the page.

#include <vector>

#include "engine/core/Math.h"
#include "engine/render/PixelImage.h"

namespace Engine {

struct AtlasRegion {
    int page = -1;
    int x = 0, y = 0, width = 0, height = 0; // pixels of the picture itself, rows from the top
    Vector2 uvMin{0, 0};                     // texture coordinates of its top-left corner
    Vector2 uvMax{0, 0};                     // and of its bottom-right corner
    bool valid() const { return page >= 0; }
};

class TextureAtlas {
public:
    explicit TextureAtlas(int pageSize = 2048, int padding = 2);

    // Copies `image` into a page (a new one when none has room; a picture
    // larger than a page gets a page of its own size).
    AtlasRegion Add(const PixelImage& image);

    int pageSize() const { return _pageSize; }
    int pageCount() const { return static_cast<int>(_pages.size()); }
    const PixelImage& page(int index) const { return _pages[static_cast<size_t>(index)].image; }
    // Bumped on every change of the page, so an uploader knows what is stale.
    int pageVersion(int index) const { return _pages[static_cast<size_t>(index)].version; }

private:
    struct Shelf {
        int y = 0, height = 0, nextX = 0;
    };
    struct Page {
        PixelImage image;
        std::vector<Shelf> shelves;
        int nextShelfY = 0;
        int version = 0;
        bool single = false; // holds one oversized picture
    };
    bool Place(Page& page, int w, int h, int& outX, int& outY) const;
    void Blit(Page& page, const PixelImage& image, int x, int y) const;

    int _pageSize;
    int _padding;
    std::vector<Page> _pages;
};

} // namespace Engine

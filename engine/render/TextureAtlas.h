#pragma once
// Packs many small pictures into a few pages, so that sprites with different
// pictures still share one texture and draw in one call.
//
// A page starts small and doubles (up to the largest page size) when a
// picture no longer fits, so a level with a handful of small pictures keeps
// a small texture. The atlas keeps no picture of its own pages: each added
// picture waits as a patch until the uploader takes it (TakePatches), and
// after that only the GPU holds its pixels. A page that grew keeps what it
// had at the same pixels; texture coordinates of regions on it change, and
// Refresh() recomputes them.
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
    // Pixels to copy into a page at (x, y), borders included.
    struct Patch {
        int x = 0, y = 0;
        PixelImage image;
    };

    explicit TextureAtlas(int pageSize = 2048, int padding = 2, int firstPageSize = 512);

    // Places `image` on a page (growing one, or opening a new one, when none
    // has room; a picture larger than a first page gets a page of its own
    // size).
    AtlasRegion Add(const PixelImage& image);
    // Recomputes a region's texture coordinates for its page's size now.
    void Refresh(AtlasRegion& region) const;

    int pageSize() const { return _pageSize; }
    int pageCount() const { return static_cast<int>(_pages.size()); }
    int pageWidth(int index) const { return _pages[static_cast<size_t>(index)].width; }
    int pageHeight(int index) const { return _pages[static_cast<size_t>(index)].height; }
    // Bumped on every change of the page.
    int pageVersion(int index) const { return _pages[static_cast<size_t>(index)].version; }
    // Bumped whenever a page grows (texture coordinates changed).
    int layoutVersion() const { return _layoutVersion; }

    // The pictures added to a page since the last call, oldest first.
    std::vector<Patch> TakePatches(int index);
    const std::vector<Patch>& patches(int index) const { return _pages[static_cast<size_t>(index)].patches; }

private:
    struct Shelf {
        int y = 0, height = 0, nextX = 0;
    };
    struct Page {
        int width = 0, height = 0;
        std::vector<Shelf> shelves;
        int nextShelfY = 0;
        int version = 0;
        bool single = false; // holds one large picture
        std::vector<Patch> patches;
    };
    bool Place(Page& page, int w, int h, int& outX, int& outY) const;
    Patch Bordered(const PixelImage& image) const;

    int _pageSize;
    int _padding;
    int _firstPageSize;
    int _layoutVersion = 0;
    std::vector<Page> _pages;
};

} // namespace Engine

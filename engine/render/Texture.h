#pragma once
// A texture a material samples: either a picture file under the assets
// folder (read when the renderer first needs it, so headless runs never
// decode it) or pixels that code writes, such as a glyph page. Code that
// writes pixels calls Apply() so the renderer uploads them again; Apply(rect)
// says only that rectangle changed, and the renderer sends only that part.

#include <algorithm>
#include <memory>
#include <string>

#include "engine/core/Object.h"
#include "engine/render/PixelImage.h"

namespace Engine {

struct PixelRect {
    int x = 0, y = 0, width = 0, height = 0;
    bool empty() const { return width <= 0 || height <= 0; }
    // The smallest rectangle holding both.
    PixelRect United(const PixelRect& o) const {
        if (empty()) return o;
        if (o.empty()) return *this;
        const int x0 = std::min(x, o.x), y0 = std::min(y, o.y);
        const int x1 = std::max(x + width, o.x + o.width), y1 = std::max(y + height, o.y + o.height);
        return {x0, y0, x1 - x0, y1 - y0};
    }
};

class Texture : public Object {
public:
    Texture() = default;
    // `channels` 1 makes a coverage-only texture (white, coverage in alpha).
    Texture(int width, int height, int channels = 4) : _pixels(width, height, channels) {}

    // A texture backed by a picture file (a path under the assets folder,
    // with its extension).
    static std::shared_ptr<Texture> FromFile(std::string assetFile);

    const std::string& assetFile() const { return _assetFile; }
    bool fromFile() const { return !_assetFile.empty(); }

    // Pixels of a code-written texture (empty for a file texture).
    PixelImage& pixels() { return _pixels; }
    const PixelImage& pixels() const { return _pixels; }
    void SetPixels(PixelImage image) {
        _pixels = std::move(image);
        Apply();
    }
    void Apply() { Apply({0, 0, _pixels.width(), _pixels.height()}); }
    void Apply(const PixelRect& changed) {
        ++_version;
        _changed = _changed.United(changed);
    }
    int version() const { return _version; }

    // What changed since version changedSince(): an uploader holding that
    // version or a later one needs to send only this rectangle; one holding
    // an older version sends everything. MarkUploaded() starts a new count.
    int changedSince() const { return _changedSince; }
    const PixelRect& changed() const { return _changed; }
    void MarkUploaded() {
        _changedSince = _version;
        _changed = {};
    }

    int width() const { return _pixels.width(); }
    int height() const { return _pixels.height(); }

private:
    std::string _assetFile;
    PixelImage _pixels;
    int _version = 0;
    int _changedSince = 0;
    PixelRect _changed;
};

} // namespace Engine

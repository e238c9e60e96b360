#pragma once
// A texture a material samples: either a picture file under the assets
// folder (read when the renderer first needs it, so headless runs never
// decode it) or pixels that code writes, such as a glyph page. Code that
// writes pixels calls Apply() so the renderer uploads them again.

#include <memory>
#include <string>

#include "engine/core/Object.h"
#include "engine/render/PixelImage.h"

namespace Engine {

class Texture : public Object {
public:
    Texture() = default;
    Texture(int width, int height) : _pixels(width, height) {}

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
        ++_version;
    }
    void Apply() { ++_version; }
    int version() const { return _version; }

    int width() const { return _pixels.width(); }
    int height() const { return _pixels.height(); }

private:
    std::string _assetFile;
    PixelImage _pixels;
    int _version = 0;
};

} // namespace Engine

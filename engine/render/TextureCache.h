#pragma once
// Picture files turned into regions of the sprite atlas, each read once. A
// file that is missing or broken gets the placeholder picture and one
// warning naming it; the game goes on.

#include <map>
#include <string>

#include "engine/render/TextureAtlas.h"

namespace Engine {

class TextureCache {
public:
    struct Entry {
        AtlasRegion region;
        float scale = 1.0f;       // picture pixels per pixel of the file's own size
        bool placeholder = false; // the file could not be used
    };

    explicit TextureCache(int pageSize = 2048);

    // The region of a picture file under the assets folder. An SVG is
    // rasterised at `svgScale` times its own size the first time it is
    // asked for; later calls get the same picture.
    const Entry& Get(const std::string& assetFile, float svgScale = 1.0f);
    // A small opaque white region, for geometry without a picture.
    const AtlasRegion& White() const { return _white; }
    const Entry& Placeholder() const { return _placeholder; }

    TextureAtlas& atlas() { return _atlas; }
    const TextureAtlas& atlas() const { return _atlas; }
    size_t size() const { return _entries.size(); }

private:
    TextureAtlas _atlas;
    AtlasRegion _white;
    Entry _placeholder;
    std::map<std::string, Entry> _entries;
};

} // namespace Engine

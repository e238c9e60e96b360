#include "engine/render/TextureCache.h"

#include "engine/core/Log.h"
#include "engine/platform/Paths.h"
#include "engine/render/ImageLoader.h"

namespace Engine {

TextureCache::TextureCache(int pageSize) : _atlas(pageSize) {
    PixelImage white(4, 4);
    white.Fill(255, 255, 255, 255);
    _white = _atlas.Add(white);
    // Sample the middle of the white square only, never its edge.
    const Vector2 mid = (_white.uvMin + _white.uvMax) * 0.5f;
    _white.uvMin = _white.uvMax = mid;
    _placeholder.region = _atlas.Add(ImageLoader::Placeholder(16));
    _placeholder.placeholder = true;
}

const TextureCache::Entry& TextureCache::Get(const std::string& assetFile, float svgScale) {
    if (const auto it = _entries.find(assetFile); it != _entries.end()) return it->second;
    std::string error;
    Entry entry;
    const bool safe = !assetFile.empty() && assetFile.find("..") == std::string::npos;
    std::optional<PixelImage> image;
    if (safe) image = ImageLoader::Load(Paths::AssetsPath() / assetFile, svgScale, error);
    else error = "not a path inside the assets folder";
    if (image) {
        entry.region = _atlas.Add(*image);
        entry.scale = ImageLoader::IsSvg(assetFile) ? svgScale : 1.0f;
    } else {
        Log::Warning("Picture '" + assetFile + "' could not be loaded (" + error + "); drawing a placeholder.");
        entry = _placeholder;
    }
    return _entries.emplace(assetFile, entry).first->second;
}

} // namespace Engine

#include "engine/render/ImageLoader.h"

#include <algorithm>
#include <cctype>

#include "engine/render/PictureSize.h"

namespace Engine {

// The headless program draws nothing: it needs a picture's size (a sprite's
// shape) and never its pixels, which only the window program decodes.
std::optional<PixelImage> ImageLoader::Load(const std::filesystem::path&, float, std::string& error) {
    error = "pictures are decoded only by the window program (korvane-window)";
    return std::nullopt;
}

std::optional<Vector2> ImageLoader::ReadSize(const std::filesystem::path& file, std::string& error) {
    return PictureSize::Read(file, error);
}

PixelImage ImageLoader::Placeholder(int size) {
    size = std::max(size, 2);
    PixelImage out(size, size);
    out.Fill(255, 0, 255, 255);
    return out;
}

bool ImageLoader::IsSvg(const std::filesystem::path& file) {
    std::string ext = file.extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return ext == ".svg";
}

} // namespace Engine

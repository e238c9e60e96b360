#pragma once
// Turns picture files into PixelImages: PNG (and the other formats stb reads)
// as they are, SVG rasterised by librsvg at a chosen scale of its own size.
// librsvg is loaded the first time an SVG is opened here (a start whose
// pictures all come from the disk cache never loads it).

#include <filesystem>
#include <optional>
#include <string>

#include "engine/core/Math.h"
#include "engine/render/PixelImage.h"

namespace Engine {

class ImageLoader {
public:
    // `scale` multiplies an SVG's own size (bitmaps ignore it). Empty with
    // `error` set when the file is missing or not a picture.
    static std::optional<PixelImage> Load(const std::filesystem::path& file, float scale, std::string& error);
    // The picture's own size in pixels, without decoding all of it.
    static std::optional<Vector2> ReadSize(const std::filesystem::path& file, std::string& error);
    // What a missing or broken picture shows: a magenta and black checker
    // nobody mistakes for art.
    static PixelImage Placeholder(int size = 16);

    static bool IsSvg(const std::filesystem::path& file);
};

} // namespace Engine

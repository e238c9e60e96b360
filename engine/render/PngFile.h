#pragma once
// Writes PixelImages (straight alpha) as PNG files, whole or not at all.

#include <filesystem>
#include <string>

#include "engine/render/PixelImage.h"

namespace Engine {

class PngFile {
public:
    static bool Write(const std::filesystem::path& file, const PixelImage& image, std::string& error);
};

} // namespace Engine

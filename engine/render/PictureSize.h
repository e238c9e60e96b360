#pragma once
// A picture's own size in pixels, read from the file's header without any
// picture library: a PNG's IHDR chunk; an SVG's root width and height in
// absolute units (px, or in/cm/mm/pt/pc at 90 pixels per inch), else its viewBox.
// The headless program sizes sprites with it; it gives what ImageLoader's
// decoders give for the same files.

#include <filesystem>
#include <optional>
#include <string>

#include "engine/core/Math.h"

namespace Engine {

class PictureSize {
public:
    // Empty, with the reason in `error`, when the file is missing, is not a
    // PNG or SVG, or names no size.
    static std::optional<Vector2> Read(const std::filesystem::path& file, std::string& error);
    // The same for an SVG document's text.
    static std::optional<Vector2> OfSvg(const std::string& text, std::string& error);
};

} // namespace Engine

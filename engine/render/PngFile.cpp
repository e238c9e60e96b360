/*
 * Encodes the whole picture into memory and then hands the bytes to AtomicFile in one call, so a
 * failed encoding leaves the target file untouched.
 */
#include "engine/render/PngFile.h"

#include <vector>

#include <stb/stb_image_write.h>

#include "engine/platform/AtomicFile.h"

namespace Engine {

bool PngFile::Write(const std::filesystem::path& file, const PixelImage& image, std::string& error) {
    if (image.empty()) {
        error = "the picture is empty";
        return false;
    }
    std::vector<unsigned char> bytes;
    // stb may deliver its output in several pieces, so each one is appended; the context pointer
    // is `bytes`.
    auto append = [](void* context, void* data, int size) {
        auto* out = static_cast<std::vector<unsigned char>*>(context);
        const auto* p = static_cast<const unsigned char*>(data);
        out->insert(out->end(), p, p + size);
    };
    if (!stbi_write_png_to_func(append, &bytes, image.width(), image.height(), 4, image.data(), image.width() * 4)) {
        error = "the PNG could not be encoded";
        return false;
    }
    return AtomicFile::Write(file, std::string(bytes.begin(), bytes.end()), error);
}

} // namespace Engine

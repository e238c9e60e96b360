/*
 * Creates textures that only remember their picture's path, and registers the loader that makes
 * them for image files.
 */
#include "engine/render/Texture.h"

#include <filesystem>

#include "engine/platform/Paths.h"
#include "engine/platform/Resources.h"

namespace Engine {

std::shared_ptr<Texture> Texture::FromFile(std::string assetFile) {
    auto t = std::make_shared<Texture>();
    // The name is taken before the move below empties assetFile.
    t->SetName(std::filesystem::path(assetFile).stem().string());
    t->_assetFile = std::move(assetFile);
    return t;
}

namespace {
Resources::LoadResult LoadTexture(const std::filesystem::path& file, const std::string&) {
    std::error_code ec;
    // Paths are stored relative to the assets folder; if that fails, the full path is kept.
    const auto rel = std::filesystem::relative(file, Paths::AssetsPath(), ec);
    return {Texture::FromFile(ec ? file.string() : rel.generic_string()), ""};
}
} // namespace

ENGINE_REGISTER_ASSET(Texture, (std::vector<std::string>{".png", ".svg", ".jpg", ".jpeg"}), LoadTexture)

} // namespace Engine

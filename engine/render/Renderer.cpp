/*
 * Decides which material a renderer draws with, and turns sprite descriptions and bare pictures
 * into Sprite assets. A renderer's own copy comes before the material set in code, which comes
 * before the reflected asset. LoadSprite is handed to the asset system by the registration at the
 * end; it reports a bad description as a reason and lets no standard exception from parsing
 * escape.
 */
#include "engine/core/JsonLimits.h"
#include "engine/render/Renderer.h"

#include <fstream>

#include <nlohmann/json.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/TypeRegistry.h"
#include "engine/platform/Paths.h"
#include "engine/render/ImageLoader.h"
#include "engine/render/PictureSize.h"
#include "engine/render/Texture.h"
#include "engine/serialize/Reflector.h"

ENGINE_ENUM_NAMES(Engine::SpriteRenderer::DrawMode, {"Simple", Engine::SpriteRenderer::DrawMode::Simple},
                  {"Sliced", Engine::SpriteRenderer::DrawMode::Sliced}, {"Tiled", Engine::SpriteRenderer::DrawMode::Tiled})

namespace Engine {

bool Renderer::isVisible() const { return _enabled && gameObject().activeInHierarchy(); }

// Returns the own copy too once material() has made one. It does not fall back to DefaultMaterial,
// so callers have to handle an empty result.
std::shared_ptr<Material> Renderer::sharedMaterial() const {
    if (_ownMaterial) return _ownMaterial;
    if (_shared) return _shared;
    return _materialAsset.shared();
}

void Renderer::SetSharedMaterial(std::shared_ptr<Material> m) {
    _shared = std::move(m);
    // Without this the old own copy would go on hiding the new material; changes made to that copy
    // are dropped.
    _ownMaterial.reset();
}

std::shared_ptr<Material> Renderer::material() {
    if (!_ownMaterial) {
        const auto base = _shared ? _shared : _materialAsset.shared();
        // Cloned from whatever is in effect at the first call, and the default is cloned too, so
        // that changes never reach renderers sharing it. Later calls return the same copy.
        _ownMaterial = (base ? base : DefaultMaterial())->Clone();
    }
    return _ownMaterial;
}

std::shared_ptr<Material> Renderer::DefaultMaterial() {
    static const auto builtIn = [] {
        auto m = std::make_shared<Material>("Sprites/Default");
        m->SetName("Sprites-Default");
        return m;
    }();
    // Loaded once (or found missing once) per asset cache.
    if (auto m = std::dynamic_pointer_cast<Material>(Resources::LoadAs(typeid(Material), "materials/Sprites-Default", true)))
        return m;
    return builtIn;
}

// Only the asset reference is reflected; `_shared` and `_ownMaterial` are run-time state.
void Renderer::Reflect(Reflector& r) {
    r.Field("enabled", _enabled);
    r.Field("sortingOrder", sortingOrder);
    r.Field("material", _materialAsset);
}

void SpriteRenderer::Reflect(Reflector& r) {
    // The base fields have to be passed on here, or enabled, sortingOrder and material would be
    // left out for sprites.
    Renderer::Reflect(r);
    r.Field("sprite", sprite);
    r.Field("color", color);
    r.Field("flipX", flipX);
    r.Field("flipY", flipY);
    r.Field("drawMode", drawMode);
    r.Field("size", size);
}

namespace {

// A sprite's size from its picture's header (what the decoders give, without
// loading a picture library), else from the decoder itself.
std::optional<Vector2> SpriteSize(const std::filesystem::path& file, std::string& error) {
    // The header's reason is dropped: when both ways fail, `error` comes from the decoder.
    std::string headerError;
    if (auto size = PictureSize::Read(file, headerError)) return size;
    return ImageLoader::ReadSize(file, error);
}

std::vector<float> Numbers(const nlohmann::json& j, const char* field, size_t count) {
    // Throws on a missing field or a wrong count; LoadSprite turns that into its failure reason.
    const auto v = JsonLimits::RequireFloats(j.at(field), field);
    if (v.size() != count)
        throw std::runtime_error(std::string("'") + field + "' needs " + std::to_string(count) + " numbers");
    return v;
}

// The file's path under the assets folder, as sprites and the texture cache
// name pictures.
std::string AssetRelative(const std::filesystem::path& file) {
    std::error_code ec;
    const auto rel = std::filesystem::relative(file, Paths::AssetsPath(), ec);
    // A file with no relative path to the assets folder keeps its path as given.
    return ec || rel.empty() ? file.generic_string() : rel.generic_string();
}

Resources::LoadResult LoadSprite(const std::filesystem::path& file, const std::string&) {
    auto sprite = std::make_shared<Sprite>();
    // Cut at the first dot, so "hero.sprite.json" and "hero.png" are both named "hero".
    sprite->SetName(file.filename().string().substr(0, file.filename().string().find('.')));
    const std::string name = file.filename().string();
    std::string error;
    // 12 is the length of ".sprite.json"; the name needs at least one character before it.
    if (name.size() > 12 && name.compare(name.size() - 12, 12, ".sprite.json") == 0) {
        std::ifstream in(file);
        if (!in) return {nullptr, "cannot read the file"};
        try {
            const auto j = JsonLimits::ParseStream(in);
            if (!j.is_object()) return {nullptr, "expected a JSON object"};
            sprite->texturePath = j.at("texture").get<std::string>();
            if (!Resources::Exists<Texture>(sprite->texturePath))
                return {nullptr, "texture '" + sprite->texturePath + "' not found"};
            if (j.contains("pixelsPerUnit")) {
                sprite->pixelsPerUnit = JsonLimits::RequireFloat(j["pixelsPerUnit"], "pixelsPerUnit");
                // Written as a negated test so that NaN would be refused as well.
                if (!(sprite->pixelsPerUnit > 0.0f)) return {nullptr, "'pixelsPerUnit' must be above 0"};
            }
            if (j.contains("pivot")) {
                const auto p = Numbers(j, "pivot", 2);
                sprite->pivot = {p[0], p[1]};
            }
            if (j.contains("rect")) {
                const auto r = Numbers(j, "rect", 4);
                // The last two numbers are the width and height, which serve as the sprite's size
                // below when "size" is absent.
                if (r[2] <= 0 || r[3] <= 0) return {nullptr, "'rect' needs a width and height above 0"};
                sprite->rect = {r[0], r[1], r[2], r[3]};
            }
            if (j.contains("border")) {
                const auto b = Numbers(j, "border", 4);
                sprite->border = {b[0], b[1], b[2], b[3]};
            }
            // An explicit size wins, then the rect's, and only then is the picture read. With rect
            // [16, 0, 32, 48] and no "size" the sprite is 32 x 48, whatever the texture measures.
            if (j.contains("size")) {
                const auto s = Numbers(j, "size", 2);
                sprite->pixelSize = {s[0], s[1]};
            } else if (sprite->hasRect()) {
                sprite->pixelSize = {sprite->rect.z, sprite->rect.w};
            } else if (const auto size = SpriteSize(Paths::AssetsPath() / sprite->texturePath, error)) {
                sprite->pixelSize = *size;
            } else {
                return {nullptr, "texture '" + sprite->texturePath + "': " + error};
            }
        } catch (const std::exception& e) {
            // Covers malformed JSON, a missing "texture" and wrong value types.
            return {nullptr, e.what()};
        }
        return {sprite, ""};
    }
    sprite->texturePath = AssetRelative(file);
    // A picture that cannot be read still gives a sprite: it draws as the
    // placeholder, and the renderer names the file when it first tries.
    if (const auto size = SpriteSize(file, error)) sprite->pixelSize = *size;
    return {sprite, ""};
}

} // namespace

// With .png and .svg registered too, a picture can be used as a sprite without a description;
// LoadSprite tells the two kinds apart by suffix.
ENGINE_REGISTER_ASSET(Sprite, (std::vector<std::string>{".sprite.json", ".png", ".svg"}), LoadSprite)
ENGINE_REGISTER_TYPE(SpriteRenderer, "Engine::SpriteRenderer")

} // namespace Engine

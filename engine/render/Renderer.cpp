#include "engine/render/Renderer.h"

#include <fstream>

#include <nlohmann/json.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/TypeRegistry.h"
#include "engine/serialize/Reflector.h"

namespace Engine {

bool Renderer::isVisible() const { return _enabled && gameObject().activeInHierarchy(); }

std::shared_ptr<Material> Renderer::sharedMaterial() const {
    if (_ownMaterial) return _ownMaterial;
    if (_shared) return _shared;
    return _materialAsset.shared();
}

void Renderer::SetSharedMaterial(std::shared_ptr<Material> m) {
    _shared = std::move(m);
    _ownMaterial.reset();
}

std::shared_ptr<Material> Renderer::material() {
    if (!_ownMaterial) {
        const auto base = _shared ? _shared : _materialAsset.shared();
        _ownMaterial = base ? base->Clone() : std::make_shared<Material>();
    }
    return _ownMaterial;
}

void Renderer::Reflect(Reflector& r) {
    r.Field("enabled", _enabled);
    r.Field("sortingOrder", sortingOrder);
    r.Field("material", _materialAsset);
}

void SpriteRenderer::Reflect(Reflector& r) {
    Renderer::Reflect(r);
    r.Field("sprite", sprite);
    r.Field("color", color);
    r.Field("flipX", flipX);
    r.Field("flipY", flipY);
}

namespace {
// "*.sprite.json": { "texture": "sprites/car.png", "size": [w, h], "pixelsPerUnit": 100, "pivot": [0.5, 0.5] }
// or a bare picture file, whose size the renderer reads when it loads it.
Resources::LoadResult LoadSprite(const std::filesystem::path& file, const std::string& resourcePath) {
    auto sprite = std::make_shared<Sprite>();
    sprite->SetName(file.filename().string().substr(0, file.filename().string().find('.')));
    const std::string name = file.filename().string();
    if (name.size() > 12 && name.compare(name.size() - 12, 12, ".sprite.json") == 0) {
        std::ifstream in(file);
        try {
            const auto j = nlohmann::json::parse(in);
            sprite->texturePath = j.at("texture").get<std::string>();
            if (j.contains("size")) {
                const auto s = j["size"].get<std::vector<float>>();
                if (s.size() == 2) sprite->pixelSize = {s[0], s[1]};
            }
            sprite->pixelsPerUnit = j.value("pixelsPerUnit", 100.0f);
            if (j.contains("pivot")) {
                const auto p = j["pivot"].get<std::vector<float>>();
                if (p.size() == 2) sprite->pivot = {p[0], p[1]};
            }
        } catch (const std::exception& e) {
            return {nullptr, e.what()};
        }
        return {sprite, ""};
    }
    sprite->texturePath = resourcePath + file.extension().string();
    return {sprite, ""};
}
} // namespace

ENGINE_REGISTER_ASSET(Sprite, (std::vector<std::string>{".sprite.json", ".png", ".svg"}), LoadSprite)
ENGINE_REGISTER_TYPE(SpriteRenderer, "Engine::SpriteRenderer")

} // namespace Engine

#pragma once
// Drawing components: what to draw and in which order. The GL renderer reads
// them; headless runs keep them as plain data.

#include <memory>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/platform/Resources.h"
#include "engine/render/Material.h"
#include "engine/render/Sprite.h"

namespace Engine {

class Renderer : public Component {
public:
    bool enabled() const { return _enabled; }
    void SetEnabled(bool v) { _enabled = v; }
    // Drawn only when enabled and its object is active.
    bool isVisible() const;

    int sortingOrder = 0;

    // The shared material (what the scene set), and this renderer's own copy,
    // made on first use so that changes stay with this renderer.
    std::shared_ptr<Material> sharedMaterial() const;
    void SetSharedMaterial(std::shared_ptr<Material> m);
    std::shared_ptr<Material> material();
    bool hasOwnMaterial() const { return _ownMaterial != nullptr; }

    // What renderers without a material of their own draw with: the
    // project's "materials/Sprites-Default" when the assets have one (so a
    // theme switch on it reaches every such sprite), else a built-in one.
    static std::shared_ptr<Material> DefaultMaterial();

    void Reflect(Reflector& r) override;

protected:
    bool _enabled = true;
    AssetRef<Material> _materialAsset;
    std::shared_ptr<Material> _shared;
    std::shared_ptr<Material> _ownMaterial;
};

class SpriteRenderer : public Renderer {
public:
    // Simple draws the sprite at its own size; Sliced stretches its middle
    // and keeps its border to fill `size`; Tiled repeats it across `size`.
    enum class DrawMode { Simple, Sliced, Tiled };

    AssetRef<Sprite> sprite;
    Color color = Colors::White;
    bool flipX = false;
    bool flipY = false;
    DrawMode drawMode = DrawMode::Simple;
    Vector2 size{1, 1}; // world units, for Sliced and Tiled

    void Reflect(Reflector& r) override;
};

} // namespace Engine

#pragma once
// Interface graphics of the UI canvas: the colour-holding part (Graphic) and
// the picture with a fill amount (Image). Layout and drawing live with the
// canvas.

#include <memory>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/platform/Resources.h"
#include "engine/render/Material.h"
#include "engine/render/Sprite.h"

namespace Engine {

class Graphic : public Behaviour {
public:
    Color color = Colors::White;
    bool raycastTarget = true;

    std::shared_ptr<Material> material() const { return _material ? _material : _materialAsset.shared(); }
    void SetMaterial(std::shared_ptr<Material> m) { _material = std::move(m); }

    void Reflect(Reflector& r) override;

protected:
    AssetRef<Material> _materialAsset;
    std::shared_ptr<Material> _material;
};

class Image : public Graphic {
public:
    enum class Type { Simple, Sliced, Tiled, Filled };
    AssetRef<Sprite> sprite;
    Type type = Type::Simple;
    float fillAmount() const { return _fillAmount; }
    void SetFillAmount(float v) { _fillAmount = Mathf::Clamp01(v); }
    bool preserveAspect = false;

    void Reflect(Reflector& r) override;

private:
    float _fillAmount = 1.0f;
};

} // namespace Engine

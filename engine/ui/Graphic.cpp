#include "engine/ui/Graphic.h"

#include "engine/core/TypeRegistry.h"
#include "engine/serialize/Reflector.h"

ENGINE_ENUM_NAMES(Engine::Image::Type, {"Simple", Engine::Image::Type::Simple}, {"Sliced", Engine::Image::Type::Sliced},
                  {"Tiled", Engine::Image::Type::Tiled}, {"Filled", Engine::Image::Type::Filled})

namespace Engine {

void Graphic::Reflect(Reflector& r) {
    r.Field("color", color);
    r.Field("raycastTarget", raycastTarget);
    r.Field("material", _materialAsset);
}

void Image::Reflect(Reflector& r) {
    Graphic::Reflect(r);
    r.Field("sprite", sprite);
    r.Field("type", type);
    r.Field("fillAmount", _fillAmount);
    r.Field("preserveAspect", preserveAspect);
    if (r.loading()) _fillAmount = Mathf::Clamp01(_fillAmount);
}

ENGINE_REGISTER_TYPE(Image, "Engine::UI::Image")

} // namespace Engine

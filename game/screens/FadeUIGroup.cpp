/*
 * Applies one colour to the graphics in UIList, either over FadeDuration through the helper or at
 * once by assignment, and skips entries that hold no graphic.
 */
#include "game/screens/FadeUIGroup.h"

#include "engine/core/TypeRegistry.h"
#include "engine/serialize/Reflector.h"
#include "helper/Helper.h"

ENGINE_REGISTER_TYPE(Korvane::FadeUIGroup, "Korvane::FadeUIGroup")

namespace Korvane {

void FadeUIGroup::Reflect(Engine::Reflector& r) {
    r.Field("FadeDuration", FadeDuration);
    r.Field("UIList", UIList);
}

void FadeUIGroup::Fade(const Engine::Color& fadeToColor) {
    for (const auto& graphic : UIList)
        if (graphic) GameHelper::Helper::ChangeUIColor(graphic, fadeToColor, FadeDuration);
}

void FadeUIGroup::FadeIn() { Fade(Engine::Colors::White); }

// The target is white with alpha 0, not transparent black, so a white graphic loses opacity
// without darkening on the way.
void FadeUIGroup::FadeOut() { Fade(Engine::Color(1.0f, 1.0f, 1.0f, 0.0f)); }

void FadeUIGroup::SetUIColor(const Engine::Color& color) {
    for (const auto& graphic : UIList)
        if (Engine::Graphic* g = graphic.Get()) g->color = color;
}

} // namespace Korvane

/*
 * Adds right-to-left behaviour to Text by changing digits, alignment and the reflected fields.
 */
#include "engine/ui/RTLText.h"

#include "engine/core/TypeRegistry.h"
#include "engine/serialize/Reflector.h"

namespace Engine {

void RTLText::Preprocess(RichTextResult& text) const {
    if (!isRightToLeftText || preserveNumbers) return;
    const char32_t zero = farsi ? 0x06F0 : 0x0660;
    // One code point replaces another, so the span entries stay aligned with the characters. A 7
    // becomes U+0667, or U+06F7 with farsi.
    for (char32_t& c : text.chars)
        if (c >= U'0' && c <= U'9') c = zero + (c - U'0');
}

HorizontalAlignment RTLText::EffectiveHorizontal() const {
    const HorizontalAlignment h = horizontalAlignment();
    if (!isRightToLeftText) return h;
    if (h == HorizontalAlignment::Left) return HorizontalAlignment::Right;
    if (h == HorizontalAlignment::Right) return HorizontalAlignment::Left;
    // Values other than Left and Right have no opposite side and stay put.
    return h;
}

void RTLText::Reflect(Reflector& r) {
    Text::Reflect(r);
    r.Field("isRightToLeftText", isRightToLeftText);
    r.Field("fixTags", fixTags);
    r.Field("farsi", farsi);
    r.Field("preserveNumbers", preserveNumbers);
}

ENGINE_REGISTER_TYPE(RTLText, "Engine::UI::RTLText")

} // namespace Engine

/*
 * Turns a string and its settings into textured glyph quads and draws them. layout() is the gate:
 * it builds a Key from the current settings, rectangle and screen scale, and calls Rebuild only
 * when that key, the text or the dirty flag shows the cached result is stale. Rebuild parses the
 * tags, lays out the characters and stores `_quads`, `_parsed` and `_maxPage`, which Populate
 * reads, so Populate calls layout() first. Colours are applied at draw time and need no rebuild.
 * Derived texts change direction, parsing and layout through the virtual hooks.
 */
#include "engine/ui/Text.h"

#include <algorithm>
#include <cmath>

#include <glm/mat4x4.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/TypeRegistry.h"
#include "engine/serialize/Reflector.h"
#include "engine/ui/GlyphAtlas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UIDrawContext.h"

ENGINE_ENUM_NAMES(Engine::Text::FontStyle, {"Normal", Engine::Text::FontStyle::Normal}, {"Bold", Engine::Text::FontStyle::Bold},
                  {"Italic", Engine::Text::FontStyle::Italic}, {"BoldAndItalic", Engine::Text::FontStyle::BoldAndItalic})
ENGINE_ENUM_NAMES(Engine::Text::TextAlignment, {"TopLeft", Engine::Text::TextAlignment::TopLeft},
                  {"Top", Engine::Text::TextAlignment::Top}, {"TopRight", Engine::Text::TextAlignment::TopRight},
                  {"Left", Engine::Text::TextAlignment::Left}, {"Center", Engine::Text::TextAlignment::Center},
                  {"Right", Engine::Text::TextAlignment::Right}, {"BottomLeft", Engine::Text::TextAlignment::BottomLeft},
                  {"Bottom", Engine::Text::TextAlignment::Bottom}, {"BottomRight", Engine::Text::TextAlignment::BottomRight})
ENGINE_ENUM_NAMES(Engine::TextOverflowMode, {"Overflow", Engine::TextOverflowMode::Overflow},
                  {"Ellipsis", Engine::TextOverflowMode::Ellipsis}, {"Truncate", Engine::TextOverflowMode::Truncate})

namespace Engine {

void Text::TextGradient::Reflect(Reflector& r) {
    r.Field("topLeft", topLeft);
    r.Field("topRight", topRight);
    r.Field("bottomLeft", bottomLeft);
    r.Field("bottomRight", bottomRight);
}

// Relies on TextAlignment listing three rows of left, centre, right: BottomLeft is 6, so 6 % 3 = 0
// gives Left here and 6 / 3 = 2 gives Bottom in verticalAlignment(). Reordering the enum breaks
// both.
HorizontalAlignment Text::horizontalAlignment() const {
    switch (static_cast<int>(alignment) % 3) {
    case 0: return HorizontalAlignment::Left;
    case 1: return HorizontalAlignment::Center;
    default: return HorizontalAlignment::Right;
    }
}

VerticalAlignment Text::verticalAlignment() const {
    switch (static_cast<int>(alignment) / 3) {
    case 0: return VerticalAlignment::Top;
    case 1: return VerticalAlignment::Middle;
    default: return VerticalAlignment::Bottom;
    }
}

// Looks the font up again only when the path changes; a lookup that gave null is tried again on
// each call, with the default font used meanwhile.
std::shared_ptr<Font> Text::fontAsset() const {
    if (font.empty()) return Font::Default();
    if (_fontCachePath != font.path() || !_fontCache) {
        _fontCache = font.shared();
        _fontCachePath = font.path();
    }
    return _fontCache ? _fontCache : Font::Default();
}

std::shared_ptr<Material> Text::defaultMaterial() const {
    if (!_defaultMaterial) {
        if (Resources::Exists<Material>("materials/Text-Default")) _defaultMaterial = Resources::Load<Material>("materials/Text-Default");
        if (!_defaultMaterial) _defaultMaterial = std::make_shared<Material>("UI/Text");
    }
    return _defaultMaterial;
}

// Everything the layout reads has to be in the key, or changing it would leave the old layout on
// screen. The text is compared separately, and colours and the gradient are left out because
// Populate applies them. A derived text reports its own settings through layoutVariant().
Text::Key Text::MakeKey(float scale) const {
    Key k;
    k.font = fontAsset().get();
    k.fontSize = fontSize;
    k.fontSizeMin = fontSizeMin;
    k.fontSizeMax = fontSizeMax;
    k.lineSpacing = lineSpacing;
    k.characterSpacing = characterSpacing;
    k.wordSpacing = wordSpacing;
    k.style = fontStyle;
    k.alignment = alignment;
    k.overflow = overflowMode;
    k.autoSize = enableAutoSizing;
    k.wrap = enableWordWrapping;
    k.rich = parseTags();
    k.rtl = baseRightToLeft();
    k.margin = margin;
    k.maxChars = maxVisibleCharacters;
    k.maxLines = maxVisibleLines;
    k.variant = layoutVariant();
    if (const RectTransform* rt = rectTransform()) {
        k.width = rt->rect().width;
        k.height = rt->rect().height;
    }
    k.scale = scale;
    return k;
}

void Text::Rebuild(const Key& key) {
    _key = key;
    _keyText = text;
    _dirty = false;
    _built = true;
    _quads.clear();
    _maxPage = -1;
    Font* f = const_cast<Font*>(key.font);
    if (!f) return;

    TextSpan base;
    base.bold = fontStyle == FontStyle::Bold || fontStyle == FontStyle::BoldAndItalic;
    base.italic = fontStyle == FontStyle::Italic || fontStyle == FontStyle::BoldAndItalic;
    // Kept at 1 or more because layoutAt divides by it.
    base.size = std::max(fontSize, 1.0f);
    RichText::Parse(text, key.rich, base, _parsed);
    // An override may rewrite the characters here, after the tags are gone, but has to keep
    // `chars` and `span` in step, as the layout looks up a span for each character.
    Preprocess(_parsed);

    TextLayoutSettings s;
    s.font = f;
    s.pixelScale = key.scale;
    s.width = std::max(0.0f, key.width - margin.x - margin.z);
    s.height = std::max(0.0f, key.height - margin.y - margin.w);
    s.wrap = enableWordWrapping;
    s.lineSpacing = lineSpacing;
    s.characterSpacing = characterSpacing;
    s.wordSpacing = wordSpacing;
    s.horizontal = EffectiveHorizontal();
    s.vertical = verticalAlignment();
    s.overflow = overflowMode;
    s.rightToLeft = key.rtl;
    s.maxVisibleCharacters = maxVisibleCharacters;
    s.maxVisibleLines = maxVisibleLines;

    // Scales every span by the same factor, so sized parts keep their proportion: with a base of
    // 40 and a span of 60, trying 20 gives 30. It works on a copy, so each trial starts from the
    // original sizes.
    auto layoutAt = [&](float size) {
        RichTextResult sized = _parsed;
        const float k = size / base.size;
        for (auto& span : sized.spans) span.size *= k;
        TextLayout::Build(sized, s, _layout);
        return sized;
    };
    _usedSize = base.size;
    if (enableAutoSizing && fontSizeMax >= fontSizeMin && fontSizeMin > 0) {
        // The largest whole size between the two that fits the rectangle.
        int lo = static_cast<int>(std::ceil(fontSizeMin)), hi = static_cast<int>(std::floor(fontSizeMax));
        // A binary search: 24 to 64 tries 44 first, then 54 if that fits or 33 if not. If nothing
        // fits, the smallest size stays.
        int best = lo;
        while (lo <= hi) {
            const int mid = (lo + hi) / 2;
            layoutAt(static_cast<float>(mid));
            if (!_layout.overflowed) {
                best = mid;
                lo = mid + 1;
            } else {
                hi = mid - 1;
            }
        }
        _usedSize = static_cast<float>(best);
        // The last trial may not have been the best one, so the chosen size is laid out again and
        // its scaled spans are kept.
        _parsed = layoutAt(_usedSize);
    } else {
        TextLayout::Build(_parsed, s, _layout);
    }

    // Glyph quads in the element's own space.
    const RectTransform* rt = rectTransform();
    const UIRect r = rt ? rt->rect() : UIRect{};
    // The layout counts in pixels from the top left corner inside the margins, with y going down
    // as negative values; `inv` turns that into canvas units.
    const float left = r.x + margin.x, top = r.y + r.height - margin.y;
    const float inv = 1.0f / key.scale;
    GlyphAtlas& atlas = GlyphAtlas::Instance();
    for (const LaidGlyph& g : _layout.glyphs) {
        const AtlasGlyph& a = atlas.Get(*g.face, g.glyph, g.pixelSize, g.synthBold, g.synthItalic);
        // No quad for a glyph without an atlas page; its advance is already in the other glyphs'
        // positions.
        if (a.page < 0) continue;
        GlyphQuad q;
        const float x0 = left + (g.x + static_cast<float>(a.left)) * inv;
        const float y1 = top + (g.y + static_cast<float>(a.top)) * inv;
        q.lo = {x0, y1 - static_cast<float>(a.height) * inv};
        q.hi = {x0 + static_cast<float>(a.width) * inv, y1};
        q.uvLo = {a.uvMin.x, a.uvMax.y};
        q.uvHi = {a.uvMax.x, a.uvMin.y};
        q.page = a.page;
        // An index outside the parsed text falls back to the first span.
        q.span = g.charIndex >= 0 && static_cast<size_t>(g.charIndex) < _parsed.span.size() ? _parsed.span[static_cast<size_t>(g.charIndex)] : 0;
        _maxPage = std::max(_maxPage, q.page);
        _quads.push_back(q);
    }
}

const TextLayoutResult& Text::layout() {
    const glm::mat4 m = transform().localToWorldMatrix();
    // The length of the x axis ignores rotation. Rounding to 1/64 keeps tiny scale changes from
    // rebuilding: 1.507 becomes 96 / 64 = 1.5. The lower bound protects the division in Rebuild.
    const float scale = std::max(1e-3f, std::round(std::hypot(m[0][0], m[0][1]) * 64.0f) / 64.0f);
    const Key k = MakeKey(scale);
    if (_dirty || !_built || !(k == _key) || _keyText != text) Rebuild(k);
    return _layout;
}

Vector2 Text::renderedSize() {
    const TextLayoutResult& l = layout();
    return {l.width, l.height};
}

void Text::Populate(UIDrawContext& ctx) {
    if (text.empty() || !rectTransform()) return;
    layout();
    if (_quads.empty()) return;
    const auto materialPtr = material();
    if (!materialPtr) return;
    // The material's "_Color" travels with the vertices, as for sprites.
    const Color tint = currentTint() * materialPtr->color();
    const float alpha = _groupAlpha;
    if (color.a * tint.a * alpha <= 0.0f) return;
    const glm::mat4 m = transform().localToWorldMatrix();
    const UIRect r = rectTransform()->rect();
    GlyphAtlas& atlas = GlyphAtlas::Instance();
    // One draw per atlas page, since each draw uses a single texture; a page with none of this
    // label's glyphs is skipped.
    for (int page = 0; page <= _maxPage; ++page) {
        ctx.Begin(m);
        bool any = false;
        for (const GlyphQuad& q : _quads) {
            if (q.page != page) continue;
            any = true;
            const TextSpan& span = _parsed.spans[q.span];
            Color c = color;
            // A tag's colour replaces the text's, but the alphas multiply, so fading the label
            // fades tagged parts too.
            if (span.hasColor) c = Color{span.color.r, span.color.g, span.color.b, span.color.a * color.a};
            c *= tint;
            c.a *= alpha;
            if (enableVertexGradient && !span.hasColor) {
                // The gradient spans the rectangle, corner to corner.
                auto at = [&](const Vector2& p) {
                    // Clamped because overflowing glyphs can lie outside the rectangle; they take
                    // the edge colour.
                    const float u = Mathf::Clamp01((p.x - r.x) / std::max(r.width, 1e-3f));
                    const float v = Mathf::Clamp01((p.y - r.y) / std::max(r.height, 1e-3f));
                    const Color g = Lerp(Lerp(colorGradient.bottomLeft, colorGradient.bottomRight, u),
                                         Lerp(colorGradient.topLeft, colorGradient.topRight, u), v);
                    return g * c;
                };
                // Corners run from bottom left round to top left, each with its own gradient
                // colour, and both triangles share the p0 to p2 diagonal.
                const Vector2 p0 = q.lo, p1{q.hi.x, q.lo.y}, p2 = q.hi, p3{q.lo.x, q.hi.y};
                const uint32_t a0 = ctx.Vertex(p0, q.uvLo, at(p0));
                const uint32_t a1 = ctx.Vertex(p1, {q.uvHi.x, q.uvLo.y}, at(p1));
                const uint32_t a2 = ctx.Vertex(p2, q.uvHi, at(p2));
                const uint32_t a3 = ctx.Vertex(p3, {q.uvLo.x, q.uvHi.y}, at(p3));
                ctx.Triangle(a0, a1, a2);
                ctx.Triangle(a0, a2, a3);
            } else {
                ctx.Quad(q.lo, q.hi, q.uvLo, q.uvHi, c);
            }
        }
        if (!any) continue;
        const auto& texture = atlas.page(page);
        ctx.batcher().UseTexture(texture);
        ctx.End(*materialPtr, TextureKey{-1, texture.get()}, false);
    }
}

void Text::Reflect(Reflector& r) {
    Graphic::Reflect(r);
    r.Field("text", text);
    r.Field("font", font);
    r.Field("fontSize", fontSize);
    r.Field("fontStyle", fontStyle);
    r.Field("enableAutoSizing", enableAutoSizing);
    r.Field("fontSizeMin", fontSizeMin);
    r.Field("fontSizeMax", fontSizeMax);
    r.Field("alignment", alignment);
    r.Field("enableWordWrapping", enableWordWrapping);
    r.Field("overflowMode", overflowMode);
    r.Field("lineSpacing", lineSpacing);
    r.Field("characterSpacing", characterSpacing);
    r.Field("wordSpacing", wordSpacing);
    r.Field("richText", richText);
    r.Field("margin", margin);
    r.Field("enableVertexGradient", enableVertexGradient);
    r.Field("colorGradient", colorGradient);
    r.Field("maxVisibleCharacters", maxVisibleCharacters);
    r.Field("maxVisibleLines", maxVisibleLines);
    if (r.loading()) {
        if (fontSize <= 0) {
            r.Fail("fontSize must be above 0");
            fontSize = 36;
        }
        // Only reported: the values stay, and Rebuild then skips auto-sizing and uses fontSize.
        if (enableAutoSizing && fontSizeMin > fontSizeMax) r.Fail("fontSizeMin is above fontSizeMax");
        _dirty = true;
    }
}

ENGINE_REGISTER_TYPE(Text, "Engine::UI::Text")

} // namespace Engine

#pragma once
// A label of the interface: shaped text in its RectTransform's rectangle.
//
//   { "component": "Engine::UI::Text", "text": "<b>PLAY</b> <color=#FFD700>3</color>",
//     "font": "Fonts/NotoSans", "fontSize": 48, "fontStyle": "Bold",
//     "alignment": "Center", "enableWordWrapping": true, "overflowMode": "Ellipsis",
//     "enableAutoSizing": true, "fontSizeMin": 24, "fontSizeMax": 64,
//     "lineSpacing": 0, "color": "#202020", "margin": [8, 0, 8, 0] }
//
// Sizes are in the canvas's reference pixels; glyphs are rasterised once
// at the size they appear on screen and kept in the glyph atlas, so a label
// that does not change costs only its quads each frame. The layout is
// rebuilt when the text, a setting, the rectangle or the screen scale
// changes. A character missing from the font is drawn from the font's
// fallbacks (Latin, CJK and Arabic fonts fall back on one another).
//
// The text's material ("materials/Text-Default" unless one is set) carries
// "_Inverted", so the dark theme inverts text colours with it.

#include <memory>
#include <string>

#include "engine/core/Math.h"
#include "engine/ui/Font.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/TextLayout.h"

namespace Engine {

class Text : public Graphic {
public:
    enum class FontStyle { Normal, Bold, Italic, BoldAndItalic };
    enum class TextAlignment { TopLeft, Top, TopRight, Left, Center, Right, BottomLeft, Bottom, BottomRight };
    struct TextGradient {
        Color topLeft = Colors::White, topRight = Colors::White, bottomLeft = Colors::White, bottomRight = Colors::White;
        void Reflect(Reflector& r);
        friend bool operator==(const TextGradient&, const TextGradient&) = default;
    };

    std::string text;
    AssetRef<Font> font; // empty: "Fonts/NotoSans"
    float fontSize = 36.0f;
    FontStyle fontStyle = FontStyle::Normal;
    bool enableAutoSizing = false;
    float fontSizeMin = 18.0f;
    float fontSizeMax = 72.0f;
    TextAlignment alignment = TextAlignment::TopLeft;
    bool enableWordWrapping = true;
    TextOverflowMode overflowMode = TextOverflowMode::Overflow;
    float lineSpacing = 0.0f;      // hundredths of the font size, added between lines
    float characterSpacing = 0.0f; // hundredths of the font size, added after each character
    float wordSpacing = 0.0f;      // hundredths of the font size, added after each space
    bool richText = true;
    glm::vec4 margin{0, 0, 0, 0}; // left, top, right, bottom insets
    bool enableVertexGradient = false;
    TextGradient colorGradient;
    int maxVisibleCharacters = 99999;
    int maxVisibleLines = 99999;

    HorizontalAlignment horizontalAlignment() const;
    VerticalAlignment verticalAlignment() const;

    // The font drawn with (the default when none is set).
    std::shared_ptr<Font> fontAsset() const;
    // The size the text was drawn at last (auto-sizing picks it).
    float fontSizeUsed() const { return _usedSize; }
    // The last layout (laid out now if needed).
    const TextLayoutResult& layout();
    // Size of the text as laid out in its rectangle, in reference pixels.
    Vector2 renderedSize();
    // Rebuilds the layout before the next draw.
    void ForceMeshUpdate() { _dirty = true; }
    void SetVerticesDirty() override { _dirty = true; }

    std::shared_ptr<Material> defaultMaterial() const override;
    void Populate(UIDrawContext& ctx) override;
    void Reflect(Reflector& r) override;

protected:
    // Direction and text hooks of the right-to-left text.
    virtual bool baseRightToLeft() const { return false; }
    virtual bool parseTags() const { return richText; }
    virtual void Preprocess(RichTextResult&) const {}
    virtual HorizontalAlignment EffectiveHorizontal() const { return horizontalAlignment(); }
    // Further settings of a derived text that change its layout.
    virtual int layoutVariant() const { return 0; }

private:
    struct Key {
        const Font* font = nullptr;
        float fontSize = 0, fontSizeMin = 0, fontSizeMax = 0, lineSpacing = 0, characterSpacing = 0, wordSpacing = 0;
        FontStyle style = FontStyle::Normal;
        TextAlignment alignment = TextAlignment::TopLeft;
        TextOverflowMode overflow = TextOverflowMode::Overflow;
        bool autoSize = false, wrap = true, rich = true, rtl = false;
        glm::vec4 margin{0, 0, 0, 0};
        int maxChars = 0, maxLines = 0, variant = 0;
        float width = 0, height = 0, scale = 0;
        friend bool operator==(const Key&, const Key&) = default;
    };
    struct GlyphQuad {
        Vector2 lo, hi, uvLo, uvHi;
        int page = 0;
        uint16_t span = 0;
    };
    Key MakeKey(float scale) const;
    void Rebuild(const Key& key);

    Key _key;
    std::string _keyText;
    bool _dirty = true;
    bool _built = false;
    float _usedSize = 0;
    RichTextResult _parsed;
    TextLayoutResult _layout;
    std::vector<GlyphQuad> _quads;
    int _maxPage = -1;
    mutable std::shared_ptr<Font> _fontCache;
    mutable std::string _fontCachePath;
};

} // namespace Engine

#pragma once
// Turns a text (already split from its rich-text tags) into positioned
// glyphs inside a rectangle: picks a font per character along the font's
// fallback chain, finds the paragraph's direction and the bidirectional runs
// (FriBidi), shapes each run (HarfBuzz: joined Arabic letter forms,
// ligatures, marks), wraps lines at spaces and between CJK characters, then
// puts each wrapped line into display order so numbers and Latin words read
// left to right inside right-to-left text.
//
// Works in screen pixels of the final size (so glyphs are rasterised at the
// size they are shown); positions come back in the text's own units.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/ui/RichText.h"

namespace Engine {

class Font;
class FontFace;

enum class HorizontalAlignment { Left, Center, Right };
enum class VerticalAlignment { Top, Middle, Bottom };
enum class TextOverflowMode { Overflow, Ellipsis, Truncate };

struct TextLayoutSettings {
    Font* font = nullptr;
    float pixelScale = 1.0f; // screen pixels per unit of the text
    float width = 0, height = 0;
    bool wrap = true;
    float lineSpacing = 0;      // extra, in hundredths of the font size
    float characterSpacing = 0; // extra, in hundredths of the font size
    float wordSpacing = 0;      // extra, in hundredths of the font size
    HorizontalAlignment horizontal = HorizontalAlignment::Left;
    VerticalAlignment vertical = VerticalAlignment::Top;
    TextOverflowMode overflow = TextOverflowMode::Overflow;
    bool rightToLeft = false; // the paragraphs' base direction
    int maxVisibleCharacters = 1 << 30;
    int maxVisibleLines = 1 << 30;
};

struct LaidGlyph {
    FontFace* face = nullptr;
    uint32_t glyph = 0;
    int pixelSize = 0;
    bool synthBold = false, synthItalic = false;
    float x = 0, y = 0; // pen position on the baseline, screen pixels from the rectangle's top-left (y up)
    int charIndex = 0;  // into the parsed characters
};

struct TextLayoutResult {
    std::vector<LaidGlyph> glyphs;
    // Characters of each line in display order, left to right (for tests
    // and tools): indices into the parsed characters.
    std::vector<std::vector<int>> lineOrder;
    float width = 0, height = 0; // of the laid-out text, in text units
    bool overflowed = false;     // did not fit the rectangle
    int lineCount = 0;
};

class TextLayout {
public:
    static void Build(const RichTextResult& text, const TextLayoutSettings& settings, TextLayoutResult& out);
    static bool IsRightToLeftChar(char32_t c);
};

} // namespace Engine

#pragma once
// One font file opened with FreeType and HarfBuzz: shapes runs of text into
// positioned glyphs and rasterises single glyphs for the glyph atlas. Faces
// are opened once per file and kept for the run (FontFace::Open).

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/PixelImage.h"

struct FT_FaceRec_;
struct hb_font_t;

namespace Engine {

struct ShapedGlyph {
    uint32_t glyph = 0;
    uint32_t cluster = 0; // index of the first character of its cluster
    float xAdvance = 0, xOffset = 0, yOffset = 0; // pixels
};

struct GlyphBitmap {
    PixelImage image; // one channel: coverage
    int left = 0, top = 0; // from the pen position to the bitmap's top-left, y up
};

class FontFace {
public:
    ~FontFace();

    // The face of a file (index for .ttc collections), opened on first use;
    // null (and an error) when it cannot be read.
    static FontFace* Open(const std::string& file, int index = 0);

    const std::string& file() const { return _file; }
    bool HasGlyph(char32_t c) const;
    // Pixel metrics at a size: ascender (up, positive), descender (down,
    // negative) and the recommended distance between baselines.
    struct Metrics {
        float ascender = 0, descender = 0, lineHeight = 0;
    };
    Metrics MetricsAt(int pixelSize);

    // Shapes text[start, start + length) of a paragraph (context outside the
    // range guides joining) in one direction; glyphs come left to right.
    void Shape(const char32_t* text, int textLength, int start, int length, bool rightToLeft, int pixelSize,
               std::vector<ShapedGlyph>& out);

    // How far a glyph's ink reaches above (top) and below (bottom, negative
    // when under) the baseline, in pixels at a size.
    bool InkExtent(uint32_t glyph, int pixelSize, float& top, float& bottom);

    // A glyph's picture; synthetic bold and italic for faces without them.
    bool Rasterize(uint32_t glyph, int pixelSize, bool bold, bool italic, GlyphBitmap& out);

private:
    FontFace() = default;
    void SetSize(int pixelSize);

    std::string _file;
    FT_FaceRec_* _face = nullptr;
    hb_font_t* _hb = nullptr;
    int _size = 0;
};

} // namespace Engine

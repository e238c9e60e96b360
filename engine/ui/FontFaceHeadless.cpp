#include "engine/ui/FontFace.h"

#include "engine/core/Log.h"

namespace Engine {

// Texts are laid out only to be drawn, and the headless program draws
// nothing: it opens no font (and links neither FreeType nor HarfBuzz).
// A text asked for its layout here comes out empty, with one log line.
FontFace::~FontFace() {
    // Open makes no face here, so there is never a FreeType face or a
    // HarfBuzz font to close.
    (void)_face;
    (void)_hb;
}

FontFace* FontFace::Open(const std::string&, int) {
    static const bool logged = [] {
        Log::Info("Fonts are not opened in a headless run; texts lay out empty.");
        return true;
    }();
    (void)logged;
    return nullptr;
}

void FontFace::SetSize(int pixelSize) { _size = pixelSize; }

bool FontFace::HasGlyph(char32_t) const { return false; }

FontFace::Metrics FontFace::MetricsAt(int) { return {}; }

void FontFace::Shape(const char32_t*, int, int, int, bool, int, std::vector<ShapedGlyph>&) {}

bool FontFace::InkExtent(uint32_t, int, float&, float&) { return false; }

bool FontFace::Rasterize(uint32_t, int, bool, bool, GlyphBitmap&) { return false; }

} // namespace Engine

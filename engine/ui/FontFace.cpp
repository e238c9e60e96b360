/*
 * Wraps one FreeType face and the HarfBuzz font built on it, to measure, shape and rasterise
 * glyphs. Open hands out shared faces from a map that owns them, so callers hold plain pointers
 * and must not delete them. A face has one current size, shared by both libraries; the methods
 * that depend on it therefore call SetSize first. FreeType and HarfBuzz values arrive here in
 * 64ths of a pixel and leave as float pixels.
 */
#include "engine/ui/FontFace.h"

#include <cstring>
#include <map>
#include <mutex>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include <harfbuzz/hb-ft.h>
#include <harfbuzz/hb.h>

#include "engine/core/Log.h"

namespace Engine {
namespace {

// Started on first use and not shut down here, so the faces in the static map can still be closed
// at exit.
FT_Library Library() {
    static FT_Library lib = [] {
        FT_Library l = nullptr;
        if (FT_Init_FreeType(&l) != 0) Log::Error("FreeType could not start; no text will be drawn.");
        return l;
    }();
    return lib;
}

std::map<std::pair<std::string, int>, std::unique_ptr<FontFace>>& Faces() {
    static std::map<std::pair<std::string, int>, std::unique_ptr<FontFace>> faces;
    return faces;
}

} // namespace

// The HarfBuzz font holds its own reference to the face, so FT_Done_Face gives back just this
// object's. Both pointers may be null when Open failed.
FontFace::~FontFace() {
    if (_hb) hb_font_destroy(_hb);
    if (_face) FT_Done_Face(_face);
}

FontFace* FontFace::Open(const std::string& file, int index) {
    auto& faces = Faces();
    const auto key = std::make_pair(file, index);
    if (auto it = faces.find(key); it != faces.end()) return it->second.get();
    FT_Library lib = Library();
    std::unique_ptr<FontFace> f(new FontFace());
    f->_file = file;
    if (!lib || FT_New_Face(lib, file.c_str(), index, &f->_face) != 0) {
        Log::Error("The font file '" + file + "' cannot be read.");
        // The failure is stored as null, so later calls return at once and the error is logged
        // once per file and index.
        faces[key] = nullptr;
        return nullptr;
    }
    // Makes FT_Get_Char_Index take Unicode code points, as HasGlyph passes them.
    FT_Select_Charmap(f->_face, FT_ENCODING_UNICODE);
    // A size must be set before the HarfBuzz font is created, because it takes its scale from the
    // face.
    f->SetSize(32);
    f->_hb = hb_ft_font_create_referenced(f->_face);
    // Shaping measures unhinted glyphs, so hinting does not round the advances to whole pixels.
    hb_ft_font_set_load_flags(f->_hb, FT_LOAD_DEFAULT | FT_LOAD_NO_HINTING);
    FontFace* raw = f.get();
    faces[key] = std::move(f);
    return raw;
}

void FontFace::SetSize(int pixelSize) {
    if (pixelSize < 1) pixelSize = 1;
    if (pixelSize == _size) return;
    FT_Set_Pixel_Sizes(_face, 0, static_cast<FT_UInt>(pixelSize));
    _size = pixelSize;
    // HarfBuzz keeps its own copy of the scale; without this call it would go on shaping at the
    // previous size.
    if (_hb) hb_ft_font_changed(_hb);
}

// Index 0 is the font's "missing glyph" box, not a character.
bool FontFace::HasGlyph(char32_t c) const { return FT_Get_Char_Index(_face, c) != 0; }

FontFace::Metrics FontFace::MetricsAt(int pixelSize) {
    SetSize(pixelSize);
    const FT_Size_Metrics& m = _face->size->metrics;
    Metrics out;
    out.ascender = static_cast<float>(m.ascender) / 64.0f;
    out.descender = static_cast<float>(m.descender) / 64.0f;
    out.lineHeight = static_cast<float>(m.height) / 64.0f;
    // Some fonts give no line height. Ascender 24 and descender -6 then make 30.
    if (out.lineHeight <= 0) out.lineHeight = out.ascender - out.descender;
    return out;
}

// Appends to `out` without clearing it, so several runs can be gathered in one list. Clusters
// count from the start of the paragraph, not of the run: a run with start 10 has clusters from 10
// up.
void FontFace::Shape(const char32_t* text, int textLength, int start, int length, bool rightToLeft, int pixelSize,
                     std::vector<ShapedGlyph>& out) {
    SetSize(pixelSize);
    hb_buffer_t* buf = hb_buffer_create();
    hb_buffer_add_utf32(buf, reinterpret_cast<const uint32_t*>(text), textLength, static_cast<unsigned>(start), length);
    // Guessing fills in script and language, but also a direction; the caller's direction must be
    // set afterwards to win.
    hb_buffer_guess_segment_properties(buf);
    hb_buffer_set_direction(buf, rightToLeft ? HB_DIRECTION_RTL : HB_DIRECTION_LTR);
    hb_shape(_hb, buf, nullptr, 0);
    unsigned count = 0;
    const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buf, &count);
    const hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buf, &count);
    for (unsigned i = 0; i < count; ++i) {
        ShapedGlyph g;
        // After shaping, `codepoint` holds a glyph index, no longer a character.
        g.glyph = info[i].codepoint;
        g.cluster = info[i].cluster;
        g.xAdvance = static_cast<float>(pos[i].x_advance) / 64.0f;
        g.xOffset = static_cast<float>(pos[i].x_offset) / 64.0f;
        g.yOffset = static_cast<float>(pos[i].y_offset) / 64.0f;
        out.push_back(g);
    }
    hb_buffer_destroy(buf);
}

bool FontFace::InkExtent(uint32_t glyph, int pixelSize, float& top, float& bottom) {
    SetSize(pixelSize);
    if (FT_Load_Glyph(_face, glyph, FT_LOAD_DEFAULT | FT_LOAD_NO_BITMAP) != 0) return false;
    const FT_Glyph_Metrics& m = _face->glyph->metrics;
    top = static_cast<float>(m.horiBearingY) / 64.0f;
    // A bearing of 640 and a height of 832 give top 10 and bottom -3: the ink hangs three pixels
    // under the baseline.
    bottom = static_cast<float>(m.horiBearingY - m.height) / 64.0f;
    return true;
}

bool FontFace::Rasterize(uint32_t glyph, int pixelSize, bool bold, bool italic, GlyphBitmap& out) {
    SetSize(pixelSize);
    if (FT_Load_Glyph(_face, glyph, FT_LOAD_DEFAULT | FT_LOAD_NO_BITMAP | FT_LOAD_TARGET_LIGHT) != 0) return false;
    FT_GlyphSlot slot = _face->glyph;
    if (slot->format == FT_GLYPH_FORMAT_OUTLINE) {
        if (italic) {
            // 0x3800 / 0x10000 is about 0.22, so a point 16 pixels above the baseline moves 3.5
            // pixels right, while the baseline stays put.
            FT_Matrix shear{0x10000, 0x3800, 0, 0x10000}; // about 12 degrees
            FT_Outline_Transform(&slot->outline, &shear);
        }
        if (bold) {
            // The em size in 64ths of a pixel, divided by 28: at 28 pixels the outline grows by
            // 64, one whole pixel.
            const FT_Pos strength = FT_MulFix(_face->units_per_EM, _face->size->metrics.y_scale) / 28;
            FT_Outline_Embolden(&slot->outline, strength);
        }
    }
    if (FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0) return false;
    const FT_Bitmap& bm = slot->bitmap;
    out.left = slot->bitmap_left;
    out.top = slot->bitmap_top;
    out.image = PixelImage(static_cast<int>(bm.width), static_cast<int>(bm.rows), 1);
    // Copied row by row, since FreeType's rows may be longer than the picture is wide. The slot's
    // bitmap is overwritten by the next glyph loaded, so it cannot be kept by reference.
    for (unsigned y = 0; y < bm.rows; ++y)
        std::memcpy(out.image.pixel(0, static_cast<int>(y)), bm.buffer + static_cast<ptrdiff_t>(y) * bm.pitch, bm.width);
    return true;
}

} // namespace Engine

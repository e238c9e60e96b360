/*
 * Turns parsed text into positioned glyphs, working in screen pixels with y upwards and the origin
 * at the top left of the box. Build splits the text at newlines and, for each paragraph, picks
 * fonts and bidirectional levels, measures advances by shaping, wraps in logical order, then
 * reorders and shapes every line again for display. Once all lines exist it places baselines,
 * drops lines that do not fit where the overflow mode asks for it, adds an ellipsis and aligns.
 * CharInfo carries the per-character results between these steps, and character indices in the
 * output refer to the whole text, not the paragraph.
 */
#include "engine/ui/TextLayout.h"

#include <algorithm>
#include <cmath>
#include <set>

#include <fribidi/fribidi.h>

#include "engine/core/Log.h"
#include "engine/ui/Font.h"
#include "engine/ui/FontFace.h"

namespace Engine {
namespace {

bool IsCJK(char32_t c) {
    return (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xAC00 && c <= 0xD7AF) || (c >= 0xF900 && c <= 0xFAFF) ||
           (c >= 0xFF00 && c <= 0xFFEF) || (c >= 0x20000 && c <= 0x2FFFF) || (c >= 0x3000 && c <= 0x303F);
}
// Closing punctuation a CJK line never starts with.
bool NoBreakBefore(char32_t c) {
    return c == U'、' || c == U'。' || c == U'，' || c == U'！' || c == U'？' || c == U'）' || c == U'」' || c == U'』' ||
           c == U'：' || c == U'；' || c == U'ー' || c == U'…' || c == U'.' || c == U',' || c == U'!' || c == U'?';
}
// The no-break space and the ideographic space count too, so both take word spacing and vanish at
// a line's end.
bool IsSpace(char32_t c) { return c == U' ' || c == U'\t' || c == 0x3000 || c == 0xA0; }
// Combining marks, joiners and variation selectors. They stay in the font of the character before
// them when it has them, so a mark is not shaped apart from its base.
bool IsMark(char32_t c) {
    return (c >= 0x0300 && c <= 0x036F) || (c >= 0x064B && c <= 0x065F) || c == 0x0670 || (c >= 0x06D6 && c <= 0x06ED) ||
           (c >= 0x1AB0 && c <= 0x1AFF) || (c >= 0x1DC0 && c <= 0x1DFF) || (c >= 0x20D0 && c <= 0x20FF) || c == 0x200D ||
           c == 0x200C || (c >= 0xFE00 && c <= 0xFE0F) || (c >= 0xFE20 && c <= 0xFE2F);
}

// Shared by all texts for the life of the program, so a missing character is logged once rather
// than at every rebuild.
std::set<char32_t>& Reported() {
    static std::set<char32_t> r;
    return r;
}

struct CharInfo {
    Font::Choice font;
    int px = 0;
    float advance = 0; // logical advance in pixels (the sum of its cluster's glyphs)
    uint8_t level = 0;
};

// Characters shaped in one call must share face, size, style and level; a change in any of them
// starts a new run.
bool SameRun(const CharInfo& a, const CharInfo& b) {
    return a.font.face == b.font.face && a.px == b.px && a.font.synthBold == b.font.synthBold &&
           a.font.synthItalic == b.font.synthItalic && a.level == b.level;
}

struct Line {
    int start = 0, end = 0; // logical range in the paragraph text
    std::vector<LaidGlyph> glyphs;
    std::vector<int> order;
    float width = 0;
    float ascender = 0, descender = 0, height = 0;
};

} // namespace

// Covers right-to-left blocks and the invisible direction marks. Build uses it to skip the
// bidirectional pass for left-to-right text that has none of them.
bool TextLayout::IsRightToLeftChar(char32_t c) {
    return (c >= 0x0590 && c <= 0x08FF) || (c >= 0xFB1D && c <= 0xFDFF) || (c >= 0xFE70 && c <= 0xFEFF) ||
           (c >= 0x10800 && c <= 0x10FFF) || (c >= 0x1E800 && c <= 0x1EFFF) || c == 0x200F || c == 0x202B || c == 0x202E;
}

void TextLayout::Build(const RichTextResult& text, const TextLayoutSettings& s, TextLayoutResult& out) {
    out = TextLayoutResult{};
    Font* font = s.font;
    if (!font) return;
    const float scale = s.pixelScale > 0 ? s.pixelScale : 1.0f;
    const float widthPx = s.width * scale;
    const Font::Choice primary = font->Face(false, false);
    if (!primary.face) return;
    const float baseSize = text.spans.empty() ? 16.0f : text.spans[0].size;
    // The first span's size sets blank lines, line spacing and the ellipsis; 36 at scale 1.5 is 54
    // pixels.
    const int basePx = std::max(1, static_cast<int>(std::lround(baseSize * scale)));

    std::vector<Line> lines;
    const std::u32string& all = text.chars;
    const int total = static_cast<int>(all.size());
    std::vector<ShapedGlyph> shaped;

    int paragraphStart = 0;
    // Runs with `<=` so that empty text, or text ending in a newline, still gives a last empty
    // line with a height.
    while (paragraphStart <= total) {
        int paragraphEnd = paragraphStart;
        while (paragraphEnd < total && all[paragraphEnd] != U'\n') ++paragraphEnd;
        const int n = paragraphEnd - paragraphStart;
        const char32_t* p = all.data() + paragraphStart;

        // Fonts, sizes and bidirectional levels of each character.
        std::vector<CharInfo> info(static_cast<size_t>(n));
        bool anyRtl = s.rightToLeft;
        for (int i = 0; i < n && !anyRtl; ++i) anyRtl = IsRightToLeftChar(p[i]);
        FriBidiParType base = s.rightToLeft ? FRIBIDI_PAR_RTL : FRIBIDI_PAR_LTR;
        std::vector<FriBidiCharType> types;
        std::vector<FriBidiLevel> levels(static_cast<size_t>(n), s.rightToLeft ? 1 : 0);
        if (anyRtl && n > 0) {
            types.resize(static_cast<size_t>(n));
            std::vector<FriBidiBracketType> brackets(static_cast<size_t>(n));
            fribidi_get_bidi_types(reinterpret_cast<const FriBidiChar*>(p), n, types.data());
            fribidi_get_bracket_types(reinterpret_cast<const FriBidiChar*>(p), n, types.data(), brackets.data());
            if (!fribidi_get_par_embedding_levels_ex(types.data(), brackets.data(), n, &base, levels.data()))
                std::fill(levels.begin(), levels.end(), s.rightToLeft ? 1 : 0);
        }
        for (int i = 0; i < n; ++i) {
            const TextSpan& sp = text.spans[text.span[static_cast<size_t>(paragraphStart + i)]];
            CharInfo& ci = info[static_cast<size_t>(i)];
            ci.px = std::max(1, static_cast<int>(std::lround(sp.size * scale)));
            ci.level = levels[static_cast<size_t>(i)];
            const char32_t c = p[i];
            // Keeping a space or mark in the previous character's font avoids splitting the run
            // there. A no-break space is looked up as a plain space.
            if (i > 0 && (IsMark(c) || IsSpace(c)) && info[static_cast<size_t>(i - 1)].font.face &&
                info[static_cast<size_t>(i - 1)].font.face->HasGlyph(c == 0xA0 ? U' ' : c)) {
                ci.font = info[static_cast<size_t>(i - 1)].font;
            } else {
                ci.font = font->FaceFor(c, sp.bold, sp.italic);
                if (!ci.font.face) ci.font = primary;
                if (!ci.font.face->HasGlyph(c) && !IsMark(c) && c >= 0x20 && Reported().insert(c).second) {
                    char hex[16];
                    std::snprintf(hex, sizeof hex, "U+%04X", static_cast<unsigned>(c));
                    Log::Warning(std::string("No font of the chain has the character ") + hex + "; it draws as a box.");
                }
            }
        }

        // Logical advances, from shaping each run of the paragraph.
        for (int i = 0; i < n;) {
            int j = i + 1;
            while (j < n && SameRun(info[static_cast<size_t>(j)], info[static_cast<size_t>(i)])) ++j;
            shaped.clear();
            const CharInfo& ci = info[static_cast<size_t>(i)];
            // The whole paragraph goes in with the range, and clusters come back as paragraph
            // indices. Where several characters form one cluster, such as a ligature, its full
            // advance lands on the cluster's index and the others stay at 0.
            ci.font.face->Shape(p, n, i, j - i, ci.level & 1, ci.px, shaped);
            for (const auto& g : shaped)
                if (g.cluster < static_cast<uint32_t>(n)) info[g.cluster].advance += g.xAdvance;
            i = j;
        }
        for (int i = 0; i < n; ++i) {
            CharInfo& ci = info[static_cast<size_t>(i)];
            // In hundredths of the character's own size: 5 at 40 pixels adds 2. The pen below adds
            // spacing by the same formula when placing glyphs, so change both together or wrapped
            // lines will not match their measured width.
            ci.advance += s.characterSpacing / 100.0f * static_cast<float>(ci.px);
            if (IsSpace(p[i])) ci.advance += s.wordSpacing / 100.0f * static_cast<float>(ci.px);
        }

        // Wrapping, in logical order.
        std::vector<std::pair<int, int>> ranges;
        {
            int start = 0, lastBreak = -1;
            float width = 0;
            for (int i = 0; i < n; ++i) {
                const char32_t c = p[i];
                // Spaces never start a wrap, so they hang past the edge. `i > start` puts at least
                // one character on each line, however narrow the box, and half a pixel absorbs
                // rounding.
                if (s.wrap && widthPx > 0 && !IsSpace(c) && i > start && width + info[static_cast<size_t>(i)].advance > widthPx + 0.5f) {
                    // Cuts at the last break, or inside the word if there is none. With 12-pixel
                    // characters and a width of 100, "aaaa bbbb" overflows at index 8 (108), is
                    // cut at 5, and the new line starts with the three b's already passed, 36
                    // pixels.
                    const int cut = lastBreak > start ? lastBreak : i;
                    ranges.emplace_back(start, cut);
                    start = cut;
                    while (start < n && IsSpace(p[start]) && start < i) ++start;
                    lastBreak = -1;
                    width = 0;
                    for (int k = start; k < i; ++k) width += info[static_cast<size_t>(k)].advance;
                }
                width += info[static_cast<size_t>(i)].advance;
                const char32_t next = i + 1 < n ? p[i + 1] : 0;
                // A break is stored as the index of the first character after it. CJK text may
                // break on either side of a character, except before closing punctuation.
                if (IsSpace(c) || c == U'-' || ((IsCJK(c) || IsCJK(next)) && !NoBreakBefore(next))) lastBreak = i + 1;
            }
            ranges.emplace_back(start, n);
        }

        // Each line in display order, shaped run by run.
        for (const auto& [a, b] : ranges) {
            Line line;
            line.start = paragraphStart + a;
            line.end = paragraphStart + b;
            int len = b - a;
            // Trailing spaces neither show nor count.
            int visibleEnd = b;
            while (visibleEnd > a && IsSpace(p[visibleEnd - 1])) --visibleEnd;
            std::vector<int> order(static_cast<size_t>(len));
            for (int k = 0; k < len; ++k) order[static_cast<size_t>(k)] = a + k;
            if (anyRtl && len > 0) {
                std::vector<FriBidiLevel> lv(static_cast<size_t>(len));
                for (int k = 0; k < len; ++k) lv[static_cast<size_t>(k)] = info[static_cast<size_t>(a + k)].level;
                // Trailing white space takes the paragraph's level.
                const FriBidiLevel parLevel = FRIBIDI_IS_RTL(base) ? 1 : 0;
                for (int k = len - 1; k >= 0 && IsSpace(p[a + k]); --k) lv[static_cast<size_t>(k)] = parLevel;
                for (int k = 0; k < len; ++k) info[static_cast<size_t>(a + k)].level = lv[static_cast<size_t>(k)];
                FriBidiLevel maxLevel = 0, minOdd = 255;
                for (auto l : lv) {
                    maxLevel = std::max(maxLevel, l);
                    if (l & 1) minOdd = std::min(minOdd, l);
                }
                // Reverses each stretch at or above a level, from the highest down to the lowest
                // odd one. Levels 1 1 2 2, two right-to-left letters then two digits, go from 0 1
                // 2 3 to 0 1 3 2 and then 2 3 1 0, so the digits read forwards. Without an odd
                // level the loop does not run.
                for (int level = maxLevel; level >= minOdd && level > 0; --level)
                    for (int k = 0; k < len;) {
                        if (lv[static_cast<size_t>(k)] < level) {
                            ++k;
                            continue;
                        }
                        int e = k;
                        while (e < len && lv[static_cast<size_t>(e)] >= level) ++e;
                        std::reverse(order.begin() + k, order.begin() + e);
                        k = e;
                    }
            }
            line.order.reserve(order.size());
            float pen = 0;
            line.ascender = 0;
            line.descender = 0;
            line.height = 0;
            for (size_t k = 0; k < order.size();) {
                const int first = order[k];
                const CharInfo& ci = info[static_cast<size_t>(first)];
                const bool rtl = ci.level & 1;
                size_t e = k + 1;
                while (e < order.size() && order[e] == order[e - 1] + (rtl ? -1 : 1) &&
                       SameRun(info[static_cast<size_t>(order[e])], ci))
                    ++e;
                // Shape takes a logical range, so a right-to-left run shown as 4 3 2 is turned
                // back into 2 up to 5, the end excluded.
                const int lo = rtl ? order[e - 1] : first;
                const int hi = (rtl ? first : order[e - 1]) + 1;
                for (size_t q = k; q < e; ++q) line.order.push_back(paragraphStart + order[q]);
                shaped.clear();
                ci.font.face->Shape(p, n, lo, hi - lo, rtl, ci.px, shaped);
                FontFace::Metrics m = ci.font.face->MetricsAt(ci.px);
                const float px = static_cast<float>(ci.px);
                if (m.lineHeight > 1.5f * px && !shaped.empty()) {
                    // Fonts with very tall line boxes (Arabic ones leave room
                    // for marks stacked far above and below) would shrink
                    // their texts against Latin ones; the box follows the
                    // ink of what is written, never below a Latin line's.
                    float inkTop = 0.0f, inkBottom = 0.0f;
                    for (const auto& g : shaped) {
                        float top = 0, bottom = 0;
                        if (ci.font.face->InkExtent(g.glyph, ci.px, top, bottom)) {
                            inkTop = std::max(inkTop, top + g.yOffset);
                            inkBottom = std::min(inkBottom, bottom + g.yOffset);
                        }
                    }
                    // At 40 pixels, ink reaching 45 up and 10 down gives an ascender of 45 and a
                    // descender of -12, unless the font's own are smaller; the line height is then
                    // at most 57 * 1.15, about 65.6.
                    const float ascender = std::min(m.ascender, std::max(inkTop, 1.07f * px));
                    const float descender = std::max(m.descender, std::min(inkBottom, -0.3f * px));
                    m.lineHeight = std::min(m.lineHeight, (ascender - descender) * 1.15f);
                    m.ascender = ascender;
                    m.descender = descender;
                }
                line.ascender = std::max(line.ascender, m.ascender);
                line.descender = std::min(line.descender, m.descender);
                line.height = std::max(line.height, m.lineHeight);
                for (size_t gi = 0; gi < shaped.size(); ++gi) {
                    const ShapedGlyph& g = shaped[gi];
                    const int c = static_cast<int>(g.cluster);
                    if (c < visibleEnd && !IsSpace(p[c])) {
                        LaidGlyph lg;
                        lg.face = ci.font.face;
                        lg.glyph = g.glyph;
                        lg.pixelSize = ci.px;
                        lg.synthBold = ci.font.synthBold;
                        lg.synthItalic = ci.font.synthItalic;
                        lg.x = pen + g.xOffset;
                        lg.y = g.yOffset;
                        lg.charIndex = paragraphStart + c;
                        line.glyphs.push_back(lg);
                    }
                    // Trailing spaces do not move the pen; in a right-to-left line they come first
                    // on screen and would push the text away.
                    if (c >= visibleEnd) continue;
                    pen += g.xAdvance;
                    // Spacing travels with the first glyph of each cluster.
                    if (gi == 0 || shaped[gi - 1].cluster != g.cluster)
                        pen += s.characterSpacing / 100.0f * static_cast<float>(ci.px) +
                               (IsSpace(p[c]) ? s.wordSpacing / 100.0f * static_cast<float>(ci.px) : 0.0f);
                }
                k = e;
            }
            line.width = pen;
            // A line without characters has no runs to measure, so it takes the primary face at
            // the base size.
            if (line.height <= 0) {
                const FontFace::Metrics m = primary.face->MetricsAt(basePx);
                line.ascender = m.ascender;
                line.descender = m.descender;
                line.height = m.lineHeight;
            }
            lines.push_back(std::move(line));
        }
        paragraphStart = paragraphEnd + 1;
        if (paragraphEnd >= total) break;
    }

    // Vertical placement: baselines from the top, then what fits.
    const float heightPx = s.height * scale;
    const float spacing = s.lineSpacing / 100.0f * static_cast<float>(basePx);
    std::vector<float> baselines;
    float y = 0;
    float bottom = 0;
    size_t kept = 0;
    for (size_t i = 0; i < lines.size(); ++i) {
        // With ascender 40, descender -10, line height 54 and no extra spacing, baselines fall at
        // -40 and -94 and the line bottoms at 50 and 104; a box 100 high then overflows on the
        // second line.
        const float baseline = i == 0 ? -lines[i].ascender : y - lines[i].height - spacing;
        baselines.push_back(baseline);
        y = baseline;
        const float lineBottom = -(baseline + lines[i].descender);
        const bool fits = heightPx <= 0 || lineBottom <= heightPx + 0.5f;
        if (!fits) out.overflowed = true;
        // The first line stays even when it is too tall, unless maxVisibleLines is 0 or less. In
        // Overflow mode lines that do not fit are kept as well, but `overflowed` is still set,
        // which Text's auto-sizing reads.
        if ((s.overflow != TextOverflowMode::Overflow && !fits && i > 0) || static_cast<int>(i) >= s.maxVisibleLines) break;
        bottom = lineBottom;
        kept = i + 1;
    }
    float maxWidth = 0;
    for (size_t i = 0; i < kept; ++i) maxWidth = std::max(maxWidth, lines[i].width);
    if (widthPx > 0 && maxWidth > widthPx + 0.5f) out.overflowed = true;

    // An ellipsis closes the last line shown when text was left out.
    if (s.overflow == TextOverflowMode::Ellipsis && kept > 0 && kept < lines.size()) {
        Line& last = lines[kept - 1];
        shaped.clear();
        const char32_t dots[] = {U'…'};
        primary.face->Shape(dots, 1, 0, 1, false, basePx, shaped);
        float dotsWidth = 0;
        for (const auto& g : shaped) dotsWidth += g.xAdvance;
        const bool rtlLine = s.rightToLeft;
        const float limit = (widthPx > 0 ? widthPx : last.width + dotsWidth) - dotsWidth;
        std::vector<LaidGlyph> keep;
        float extent = 0;
        for (const auto& g : last.glyphs) {
            // The glyph's true width is not stored, so half its pixel size stands in for it; right
            // to left, the distance is taken from the line's right edge.
            const float right = rtlLine ? last.width - g.x : g.x + g.pixelSize * 0.5f;
            if (right <= limit) keep.push_back(g);
            else continue;
            extent = std::max(extent, rtlLine ? last.width - g.x : g.x);
        }
        float shift = 0;
        if (rtlLine) {
            // Move what is kept to the left edge and put the dots before it.
            float minX = 1e30f;
            for (const auto& g : keep) minX = std::min(minX, g.x);
            if (keep.empty()) minX = 0;
            shift = dotsWidth - minX;
            for (auto& g : keep) g.x += shift;
        }
        float pen = rtlLine ? 0 : extent + (keep.empty() ? 0 : basePx * 0.55f);
        for (const auto& g : shaped) {
            LaidGlyph lg;
            lg.face = primary.face;
            lg.glyph = g.glyph;
            lg.pixelSize = basePx;
            lg.x = pen + g.xOffset;
            // The dots count as the line's last character, which decides their span and whether
            // maxVisibleCharacters hides them.
            lg.charIndex = last.end > 0 ? last.end - 1 : 0;
            keep.push_back(lg);
            pen += g.xAdvance;
        }
        last.glyphs = std::move(keep);
        float w = 0;
        for (const auto& g : last.glyphs) w = std::max(w, g.x + g.pixelSize * 0.6f);
        last.width = std::min(w, widthPx > 0 ? widthPx : w);
    }

    const float totalHeight = bottom;
    float top = 0;
    if (heightPx > 0) {
        // A box of 200 and a text of 100 give an offset of 50; text taller than the box gives a
        // negative one and spills out evenly at both ends.
        if (s.vertical == VerticalAlignment::Middle) top = (heightPx - totalHeight) * 0.5f;
        else if (s.vertical == VerticalAlignment::Bottom) top = heightPx - totalHeight;
    }
    int visible = 0;
    for (size_t i = 0; i < kept; ++i) {
        Line& line = lines[i];
        float x = 0;
        // Without a width, x = 0 is the anchor: centred lines straddle it and right-aligned ones
        // end there.
        if (widthPx > 0 || s.horizontal != HorizontalAlignment::Left) {
            if (s.horizontal == HorizontalAlignment::Center) x = (widthPx - line.width) * 0.5f;
            else if (s.horizontal == HorizontalAlignment::Right) x = widthPx - line.width;
        }
        for (const auto& g : line.glyphs) {
            // Hidden after layout and alignment, so raising the limit reveals characters without
            // moving those already shown.
            if (g.charIndex >= s.maxVisibleCharacters) continue;
            LaidGlyph placed = g;
            placed.x += x;
            placed.y += baselines[i] - top;
            out.glyphs.push_back(placed);
            ++visible;
        }
        out.lineOrder.push_back(line.order);
    }
    out.lineCount = static_cast<int>(kept);
    // Sizes go back to canvas units, while glyph positions stay in pixels for the caller to
    // convert.
    out.width = maxWidth / scale;
    out.height = totalHeight / scale;
}

} // namespace Engine

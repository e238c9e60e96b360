// Text as the player reads it: right-to-left lines in display order, joined
// Arabic letters, numbers and Latin words left to right inside them, the
// rich-text tags, fallback fonts, wrapping and auto-size.
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/ui/Font.h"
#include "engine/ui/FontFace.h"
#include "engine/ui/RichText.h"
#include "engine/ui/TextLayout.h"

using namespace Engine;

namespace {

// Takes strings through the two steps from markup to placed glyphs: RichText::Parse yields
// characters and their style spans, and TextLayout::Build orders, wraps and places them. Lay runs
// both and returns the results together, because the glyphs and line orders refer to characters by
// index and mean nothing without the parsed text. Display follows those indexes to read a line as
// it appears on screen. The fonts are real ones, since letter shapes, widths and fallbacks depend
// on them.
struct Laid {
    RichTextResult text;
    TextLayoutResult layout;
};

Laid Lay(const std::string& utf8, TextLayoutSettings s, const char* font = "Fonts/NotoSans", float size = 40.0f) {
    // The settings hold a plain pointer to the font and the glyphs point to its faces, so each
    // font is kept for the whole run; a result could otherwise outlive it.
    static std::vector<std::shared_ptr<Font>> keep;
    auto f = Resources::Load<Font>(font);
    keep.push_back(f);
    s.font = f.get();
    Laid out;
    TextSpan base;
    base.size = size;
    RichText::Parse(utf8, true, base, out.text);
    TextLayout::Build(out.text, s, out.layout);
    return out;
}

// The line order lists character indexes from left to right on screen. The characters come from
// the parsed text, so joined letter shapes do not show here and have to be checked through glyph
// numbers.
std::u32string Display(const Laid& l, int line) {
    std::u32string out;
    for (int i : l.layout.lineOrder[static_cast<size_t>(line)]) out.push_back(l.text.chars[static_cast<size_t>(i)]);
    return out;
}

TEST(TextLayoutTest, AMixedArabicDigitLatinLineShowsInDisplayOrder) {
    TextLayoutSettings s;
    s.rightToLeft = true;
    // Keeps the sentence on one line, so that a single line order covers all of it.
    s.wrap = false;
    // "Number 25 car BMW", in reading order (right to left).
    const Laid l = Lay("عدد 25 سيارة BMW", s);
    ASSERT_EQ(l.layout.lineCount, 1);
    // Left to right on screen: the Latin word first, then the Arabic words
    // mirrored, the number reading 2 then 5.
    EXPECT_EQ(Display(l, 0), U"BMW ةرايس 25 ددع");

    // Glyphs run left to right along that order, and the Arabic letters are
    // joined: the word's first letter is not the shape it has alone.
    std::vector<float> xs;
    for (const auto& g : l.layout.glyphs) xs.push_back(g.x);
    EXPECT_TRUE(std::is_sorted(xs.begin(), xs.end()));
    const Laid alone = Lay("س", s);
    // Zero serves both as "not found" and as the number of the empty box, so the check against 0
    // below rules out both.
    uint32_t joinedSeen = 0;
    for (const auto& g : l.layout.glyphs)
        if (l.text.chars[static_cast<size_t>(g.charIndex)] == U'س') joinedSeen = g.glyph;
    // The comparison below reads the first glyph, which must exist.
    ASSERT_FALSE(alone.layout.glyphs.empty());
    EXPECT_NE(joinedSeen, 0u);
    EXPECT_NE(joinedSeen, alone.layout.glyphs[0].glyph) << "the letter kept its isolated form inside a word";
}

TEST(TextLayoutTest, ColourTagsFollowTheirCharactersThroughReordering) {
    TextLayoutSettings s;
    s.rightToLeft = true;
    const Laid l = Lay("النتيجة <color=#FF000080>42</color> نقطة", s);
    int red = 0;
    for (const auto& g : l.layout.glyphs) {
        const char32_t c = l.text.chars[static_cast<size_t>(g.charIndex)];
        // Goes from the glyph to its character, from there to a span number and then to the span.
        // The character index is in reading order, so the style stays with its character wherever
        // that is placed. The alpha "80" in the tag is hexadecimal for 128, hence 128/255.
        const TextSpan& span = l.text.spans[l.text.span[static_cast<size_t>(g.charIndex)]];
        if (c == U'4' || c == U'2') {
            EXPECT_TRUE(span.hasColor);
            EXPECT_NEAR(span.color.r, 1.0f, 1e-3f);
            EXPECT_NEAR(span.color.a, 128.0f / 255.0f, 1e-3f);
            ++red;
        } else {
            EXPECT_FALSE(span.hasColor);
        }
    }
    // Shows that both digits were really met; the loop alone would pass if they had not been
    // drawn.
    EXPECT_EQ(red, 2);
    EXPECT_EQ(Display(l, 0), U"ةطقن 42 ةجيتنلا");
}

TEST(TextLayoutTest, RichTextTagsAreTakenOutAndOthersStayAsWritten) {
    struct Case {
        const char* text;
        const char32_t* shown;
        bool bold, italic, colored;
        float size;
    };
    const Case cases[] = {
        {"<b>A</b>", U"A", true, false, false, 40},
        {"<i>A</i>", U"A", false, true, false, 40},
        {"<size=20>A</size>", U"A", false, false, false, 20},
        {"<size=150%>A</size>", U"A", false, false, false, 60},
        {"<color=red>A</color>", U"A", false, false, true, 40},
        {"<COLOR=#00ff00>A", U"A", false, false, true, 40},
        {"<color=#zz>A", U"<color=#zz>A", false, false, false, 40},
        {"a<br>b", U"a<br>b", false, false, false, 40},
        {"5 < 6 > 4", U"5 < 6 > 4", false, false, false, 40},
    };
    for (const Case& c : cases) {
        RichTextResult r;
        TextSpan base;
        base.size = 40;
        RichText::Parse(c.text, true, base, r);
        EXPECT_EQ(r.chars, std::u32string(c.shown)) << c.text;
        // The span of the last character shows what is in force at the end, so a tag that is never
        // closed counts too, as in "<COLOR=#00ff00>A". A size in percent is taken from the base:
        // 150% of 40 is 60.
        const TextSpan& last = r.spans[r.span.back()];
        EXPECT_EQ(last.bold, c.bold) << c.text;
        EXPECT_EQ(last.italic, c.italic) << c.text;
        EXPECT_EQ(last.hasColor, c.colored) << c.text;
        EXPECT_FLOAT_EQ(last.size, c.size) << c.text;
    }
}

TEST(TextLayoutTest, EveryLanguageFindsItsLettersAlongTheFallbackChain) {
    const char* samples[] = {"Play", "Jogar", "开始游戏", "Spelen", "Pelaa", "Jouer", "Spielen", "Main", "Gioca",
                             "プレイ", "플레이", "Jogar", "Jugar", "Играть", "Oyna", "Tiếng Việt, Chơi", "العب"};
    TextLayoutSettings s;
    for (const char* sample : samples) {
        const Laid l = Lay(sample, s);
        ASSERT_FALSE(l.layout.glyphs.empty()) << sample;
        for (const auto& g : l.layout.glyphs) EXPECT_NE(g.glyph, 0u) << sample << ": a character drew as an empty box";
    }
    // The Latin font hands CJK and Arabic to the fonts that have them.
    const Laid mixed = Lay("A开ب", s);
    ASSERT_EQ(mixed.layout.glyphs.size(), 3u);
    EXPECT_NE(mixed.layout.glyphs[0].face, mixed.layout.glyphs[1].face);
    EXPECT_NE(mixed.layout.glyphs[1].face, mixed.layout.glyphs[2].face);
    // Names the fallback by its file, so putting another Chinese font in the chain means changing
    // this line.
    EXPECT_NE(mixed.layout.glyphs[1].face->file().find("wqy"), std::string::npos);
}

TEST(TextLayoutTest, WrappingKeepsEveryLineInsideTheWidth) {
    TextLayoutSettings s;
    s.width = 300;
    const Laid latin = Lay("Bring twenty cars home before the light turns red", s);
    EXPECT_GT(latin.layout.lineCount, 2);
    // The extra half unit leaves room for rounding in the summed widths.
    EXPECT_LE(latin.layout.width, 300.5f);
    for (size_t i = 0; i < latin.layout.lineOrder.size(); ++i) {
        const auto& order = latin.layout.lineOrder[i];
        // An empty line would leave front() below with nothing to read.
        ASSERT_FALSE(order.empty());
        EXPECT_NE(latin.text.chars[static_cast<size_t>(order.front())], U' ') << "line " << i << " starts with a space";
    }
    // Chinese breaks between characters, with no spaces to help.
    const Laid cjk = Lay("把二十辆车安全送到终点就能过关", s);
    EXPECT_GT(cjk.layout.lineCount, 1);
    EXPECT_LE(cjk.layout.width, 300.5f);

    // A word longer than the line is cut between letters; none is lost.
    s.width = 90;
    const Laid word = Lay("Unbreakable", s);
    EXPECT_GT(word.layout.lineCount, 1);
    // "Unbreakable" has 11 letters, so 11 glyphs mean that the cuts neither lost a letter nor
    // added a hyphen.
    EXPECT_EQ(word.layout.glyphs.size(), 11u);
    EXPECT_LE(word.layout.width, 90.5f);
}

TEST(TextLayoutTest, TruncateAndEllipsisDropLinesThatDoNotFit) {
    TextLayoutSettings s;
    s.width = 300;
    // At size 40 one line fits into 70 and a second does not.
    s.height = 70; // one line of 40
    s.overflow = TextOverflowMode::Truncate;
    const Laid cut = Lay("one two three four five six seven eight nine", s);
    EXPECT_EQ(cut.layout.lineCount, 1);
    // The line count covers only the lines that were kept, so this flag is what tells that text
    // was dropped.
    EXPECT_TRUE(cut.layout.overflowed);
    s.overflow = TextOverflowMode::Ellipsis;
    const Laid dots = Lay("one two three four five six seven eight nine", s);
    ASSERT_EQ(dots.layout.lineCount, 1);
    float right = 0;
    for (const auto& g : dots.layout.glyphs) right = std::max(right, g.x);
    EXPECT_LE(right, 300.0f);
    s.overflow = TextOverflowMode::Overflow;
    // The same text and box give more than one line here, which shows that the overflow mode, and
    // not the wrapping, held the earlier results to one.
    EXPECT_GT(Lay("one two three four five six seven eight nine", s).layout.lineCount, 1);
}

} // namespace

#pragma once
// The rich-text tags of interface texts, taken out of the text before it is
// shaped, so they keep working whatever the text's direction:
//   <color=#rrggbb> <color=#rrggbbaa> <color=red> ... </color>
//   <b> </b>   <i> </i>   <size=40> <size=150%> <size=+4> ... </size>
// Tags nest; a closing tag ends the innermost open one of its kind. A tag
// that is not one of these (or is malformed) stays in the text as written.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"

namespace Engine {

struct TextSpan {
    bool hasColor = false; // else the text's own colour
    Color color = Colors::White;
    bool bold = false, italic = false;
    float size = 0; // font size in canvas units
    friend bool operator==(const TextSpan&, const TextSpan&) = default;
};

struct RichTextResult {
    std::u32string chars;
    std::vector<uint16_t> span; // per character, into spans
    std::vector<TextSpan> spans;
};

class RichText {
public:
    // `tags` false takes the text as it stands.
    static void Parse(std::string_view utf8, bool tags, const TextSpan& base, RichTextResult& out);
    static std::u32string DecodeUtf8(std::string_view utf8);
    static std::string EncodeUtf8(std::u32string_view text);
    static bool ParseColor(std::string_view value, Color& out);
};

} // namespace Engine

/*
 * Turns UTF-8 text with inline tags into plain characters and a style index for each one. Parse
 * decodes the whole string first, then walks it, removing the tags it understands and updating the
 * current style as it goes. The indices point into out.spans, where entry 0 is the base style and
 * equal styles share an entry. A tag it cannot read stays in the text as ordinary characters.
 */
#include "engine/ui/RichText.h"

#include <algorithm>
#include <cctype>
#include <charconv>

namespace Engine {
namespace {

std::string Lower(std::string_view s) {
    std::string out(s);
    // The cast to unsigned char matters because tolower is undefined for negative values other
    // than EOF.
    for (auto& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// Returns -1 for anything but a hex digit, which callers test for by sign.
int Hex(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

} // namespace

// A byte that cannot start a sequence, or whose sequence is cut short, becomes one U+FFFD, and
// decoding resumes at the very next byte. E2 82 at the end of the input therefore gives two
// replacement characters.
std::u32string RichText::DecodeUtf8(std::string_view s) {
    std::u32string out;
    // Each character uses at least one byte, so the byte count is enough room.
    out.reserve(s.size());
    size_t i = 0;
    while (i < s.size()) {
        const auto b = static_cast<unsigned char>(s[i]);
        int extra = 0;
        char32_t c = 0;
        if (b < 0x80) c = b;
        else if ((b & 0xE0) == 0xC0) { c = b & 0x1F; extra = 1; }
        else if ((b & 0xF0) == 0xE0) { c = b & 0x0F; extra = 2; }
        else if ((b & 0xF8) == 0xF0) { c = b & 0x07; extra = 3; }
        else { out.push_back(0xFFFD); ++i; continue; }
        bool ok = true;
        for (int k = 1; k <= extra; ++k) {
            if (i + k >= s.size()) { ok = false; break; }
            const auto n = static_cast<unsigned char>(s[i + k]);
            if ((n & 0xC0) != 0x80) { ok = false; break; }
            // Each continuation byte adds six bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC.
            c = (c << 6) | (n & 0x3F);
        }
        if (!ok) { out.push_back(0xFFFD); ++i; continue; }
        out.push_back(c);
        i += static_cast<size_t>(extra) + 1;
    }
    return out;
}

// The limits are what 7, 11 and 16 payload bits can hold, so U+20AC takes the three-byte branch
// and gives E2 82 AC.
std::string RichText::EncodeUtf8(std::u32string_view text) {
    std::string out;
    for (char32_t c : text) {
        if (c < 0x80) out.push_back(static_cast<char>(c));
        else if (c < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (c >> 6)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else if (c < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | (c >> 12)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (c >> 18)));
            out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        }
    }
    return out;
}

// Accepts hex with 3, 4, 6 or 8 digits, or a colour name in any letter case, optionally in
// matching quotes. On failure it returns false and leaves out untouched.
bool RichText::ParseColor(std::string_view v, Color& out) {
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front()) v = v.substr(1, v.size() - 2);
    if (!v.empty() && v[0] == '#') {
        v.remove_prefix(1);
        if (v.size() != 6 && v.size() != 8 && v.size() != 3 && v.size() != 4) return false;
        const bool shortForm = v.size() <= 4;
        // Alpha starts at 1, so the forms without alpha digits come out opaque.
        float ch[4] = {1, 1, 1, 1};
        const size_t n = shortForm ? v.size() : v.size() / 2;
        for (size_t i = 0; i < n; ++i) {
            int value;
            if (shortForm) {
                const int h = Hex(v[i]);
                if (h < 0) return false;
                // Multiplying by 17 doubles the digit: 8 gives 136, the same as 88 in the long
                // form.
                value = h * 17;
            } else {
                const int h = Hex(v[2 * i]), l = Hex(v[2 * i + 1]);
                if (h < 0 || l < 0) return false;
                value = h * 16 + l;
            }
            ch[i] = static_cast<float>(value) / 255.0f;
        }
        out = Color{ch[0], ch[1], ch[2], ch[3]};
        return true;
    }
    static const std::pair<const char*, Color> named[] = {
        {"white", {1, 1, 1, 1}},       {"black", {0, 0, 0, 1}},         {"red", {1, 0, 0, 1}},
        {"green", {0, 1, 0, 1}},       {"blue", {0, 0, 1, 1}},          {"yellow", {1, 0.92f, 0.016f, 1}},
        {"orange", {1, 0.5f, 0, 1}},   {"purple", {0.63f, 0.13f, 0.94f, 1}}, {"grey", {0.5f, 0.5f, 0.5f, 1}},
        {"gray", {0.5f, 0.5f, 0.5f, 1}},
    };
    const std::string name = Lower(v);
    for (const auto& [n, c] : named)
        if (name == n) {
            out = c;
            return true;
        }
    return false;
}

void RichText::Parse(std::string_view utf8, bool tags, const TextSpan& base, RichTextResult& out) {
    out.chars.clear();
    out.span.clear();
    out.spans.clear();
    const std::u32string text = DecodeUtf8(utf8);
    out.spans.push_back(base);
    // Colour and size keep separate stacks of earlier styles, and each closing tag restores only
    // its own property, so the two may overlap without nesting. Bold and italic carry no value, so
    // a depth count is enough.
    std::vector<TextSpan> colorStack, sizeStack;
    int boldDepth = 0, italicDepth = 0;
    TextSpan current = base;
    auto currentIndex = [&]() -> uint16_t {
        TextSpan s = current;
        s.bold = base.bold || boldDepth > 0;
        s.italic = base.italic || italicDepth > 0;
        // Reusing an equal entry keeps the table small: plain text that turns bold and then plain
        // again uses indices 0, 1 and 0.
        for (size_t i = 0; i < out.spans.size(); ++i)
            if (out.spans[i] == s) return static_cast<uint16_t>(i);
        // Indices must fit 16 bits, so once the table is full a new style falls back to the last
        // entry.
        if (out.spans.size() >= 65535) return static_cast<uint16_t>(out.spans.size() - 1);
        out.spans.push_back(s);
        return static_cast<uint16_t>(out.spans.size() - 1);
    };
    uint16_t index = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const char32_t c = text[i];
        if (tags && c == U'<') {
            const size_t close = text.find(U'>', i + 1);
            // The closing bracket must come within 63 characters, so a lone opening bracket does
            // not pair with one far away.
            if (close != std::u32string::npos && close - i < 64) {
                std::string tag;
                bool ascii = true;
                for (size_t k = i + 1; k < close; ++k) {
                    // The narrowing cast below loses data beyond ASCII, so one such character
                    // rules the tag out.
                    if (text[k] >= 0x80) ascii = false;
                    tag.push_back(static_cast<char>(text[k]));
                }
                bool handled = false;
                if (ascii) {
                    const std::string lower = Lower(tag);
                    if (lower == "b") { ++boldDepth; handled = true; }
                    else if (lower == "/b") { boldDepth = std::max(0, boldDepth - 1); handled = true; }
                    else if (lower == "i") { ++italicDepth; handled = true; }
                    else if (lower == "/i") { italicDepth = std::max(0, italicDepth - 1); handled = true; }
                    else if (lower == "/color") {
                        if (!colorStack.empty()) {
                            current.hasColor = colorStack.back().hasColor;
                            current.color = colorStack.back().color;
                            colorStack.pop_back();
                        }
                        handled = true;
                    } else if (lower == "/size") {
                        if (!sizeStack.empty()) {
                            current.size = sizeStack.back().size;
                            sizeStack.pop_back();
                        }
                        handled = true;
                    } else if (lower.rfind("color=", 0) == 0) {
                        Color col;
                        if (ParseColor(std::string_view(tag).substr(6), col)) {
                            colorStack.push_back(current);
                            current.hasColor = true;
                            current.color = col;
                            handled = true;
                        }
                    } else if (lower.rfind("size=", 0) == 0) {
                        std::string v = lower.substr(5);
                        if (v.size() >= 2 && v.front() == '"' && v.back() == '"') v = v.substr(1, v.size() - 2);
                        const bool percent = !v.empty() && v.back() == '%';
                        if (percent) v.pop_back();
                        if (v.size() > 2 && v.substr(v.size() - 2) == "px") v.resize(v.size() - 2);
                        const bool relative = !v.empty() && (v[0] == '+' || v[0] == '-');
                        float number = 0;
                        // from_chars accepts a leading minus but not a plus, so the plus is
                        // stepped over.
                        const char* first = v.data() + (relative && v[0] == '+' ? 1 : 0);
                        const auto r = std::from_chars(first, v.data() + v.size(), number);
                        // The number must use up everything left, so 12abc is refused and the tag
                        // stays visible.
                        if (!v.empty() && r.ec == std::errc() && r.ptr == v.data() + v.size()) {
                            sizeStack.push_back(current);
                            // With base size 40 and current size 30, 50% gives 20, -4 gives 26 and
                            // a bare 24 gives 24. Percentages measure from the base, not from the
                            // enclosing size.
                            if (percent) current.size = base.size * number / 100.0f;
                            else if (relative) current.size = current.size + number;
                            else current.size = number;
                            // A large negative step, such as -50 from 30, stops at 1 instead of
                            // going below zero.
                            current.size = std::max(current.size, 1.0f);
                            handled = true;
                        }
                    }
                }
                if (handled) {
                    index = currentIndex();
                    // Lands on the closing bracket, and the loop's own increment steps past it.
                    i = close;
                    continue;
                }
            }
        }
        // Both arrays grow together, so span[k] is the style of chars[k]. After an unread tag only
        // its opening bracket is added here, and scanning goes on with the next character.
        out.chars.push_back(c);
        out.span.push_back(index);
    }
}

} // namespace Engine

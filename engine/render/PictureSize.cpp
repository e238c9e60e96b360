/*
 * Finds a picture's size without decoding its pixels. Read() picks the route by extension: ".svg"
 * files are read whole and go to OfSvg(), and everything else is treated as a PNG, of which only
 * the first 24 bytes are read. For an SVG, the root tag's width and height come first and its
 * viewBox is the fallback. A failure returns empty with `error` set.
 */
#include "engine/render/PictureSize.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

namespace Engine {
namespace {

// An SVG this long is not one of the game's pictures.
constexpr std::uintmax_t kMaxSvgBytes = 16u << 20;

// Big-endian bytes to a number: 00 00 02 1C is 540. Each byte is widened before shifting, since a
// byte of 0x80 or more shifted by 24 would not fit a signed int.
uint32_t Be32(const unsigned char* p) {
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}

std::optional<Vector2> PngSize(const std::filesystem::path& file, std::string& error) {
    std::ifstream in(file, std::ios::binary);
    unsigned char head[24] = {};
    in.read(reinterpret_cast<char*>(head), sizeof head);
    static const unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    // The layout is 8 signature bytes, a 4-byte chunk length, "IHDR", then width at 16 and height
    // at 20. A file that is shorter or could not be opened fails the byte count.
    if (in.gcount() != sizeof head || std::memcmp(head, kSignature, 8) != 0 || std::memcmp(head + 12, "IHDR", 4) != 0) {
        error = "not a readable picture";
        return std::nullopt;
    }
    const uint32_t w = Be32(head + 16), h = Be32(head + 20);
    // PNG limits both sides to 1 through 2^31 - 1.
    if (w == 0 || h == 0 || w > 0x7FFFFFFF || h > 0x7FFFFFFF) {
        error = "not a readable picture";
        return std::nullopt;
    }
    return Vector2{static_cast<float>(w), static_cast<float>(h)};
}

// The value of attribute `name` in the tag text, if present.
std::optional<std::string> Attribute(const std::string& tag, const std::string& name) {
    size_t at = 0;
    while ((at = tag.find(name, at)) != std::string::npos) {
        // Only a name preceded by white space counts, so a search for "width" passes over
        // "stroke-width".
        const bool starts = at > 0 && std::isspace(static_cast<unsigned char>(tag[at - 1]));
        size_t i = at + name.size();
        // Moves past this hit before any `continue`, so the search always advances.
        at = i;
        if (!starts) continue;
        while (i < tag.size() && std::isspace(static_cast<unsigned char>(tag[i]))) ++i;
        if (i >= tag.size() || tag[i] != '=') continue;
        ++i;
        while (i < tag.size() && std::isspace(static_cast<unsigned char>(tag[i]))) ++i;
        if (i >= tag.size() || (tag[i] != '"' && tag[i] != '\'')) continue;
        // The value ends at the same kind of quote that opened it, so the other kind may appear
        // inside.
        const size_t end = tag.find(tag[i], i + 1);
        if (end == std::string::npos) return std::nullopt;
        return tag.substr(i + 1, end - i - 1);
    }
    return std::nullopt;
}

// librsvg's resolution when none is set.
constexpr double kDpi = 90.0;

// A length in absolute units, in pixels at kDpi; empty for relative
// units (%, em, ex) and for what is not a length.
std::optional<double> Pixels(const std::string& text) {
    const char* begin = text.c_str();
    char* end = nullptr;
    const double value = std::strtod(begin, &end);
    // No digits consumed means there is no number; strtod also accepts "inf" and "nan", which are
    // refused here.
    if (end == begin || !std::isfinite(value)) return std::nullopt;
    std::string unit(end);
    while (!unit.empty() && std::isspace(static_cast<unsigned char>(unit.back()))) unit.pop_back();
    static const std::pair<const char*, double> kUnits[] = {{"", 1.0},           {"px", 1.0},         {"in", kDpi},
                                                            {"cm", kDpi / 2.54}, {"mm", kDpi / 25.4}, {"pt", kDpi / 72.0},
                                                            {"pc", kDpi / 6.0}};
    // What follows the number must match a unit exactly. "12pt" gives 12 * 90 / 72 = 15 pixels and
    // a bare "24" gives 24, while "100%" matches nothing and returns empty.
    for (const auto& [name, scale] : kUnits)
        if (unit == name) return value * scale;
    return std::nullopt;
}

} // namespace

std::optional<Vector2> PictureSize::OfSvg(const std::string& text, std::string& error) {
    // The first element that is not a declaration, comment or processing
    // instruction must be the <svg> root.
    size_t at = 0;
    while ((at = text.find('<', at)) != std::string::npos) {
        // Comments are skipped through "-->" rather than the next '>', because they may contain
        // tags of their own, even an "<svg".
        if (text.compare(at, 4, "<!--") == 0) {
            const size_t end = text.find("-->", at + 4);
            if (end == std::string::npos) break;
            at = end + 3;
        } else if (text.compare(at, 2, "<?") == 0 || text.compare(at, 2, "<!") == 0) {
            at = text.find('>', at);
            if (at == std::string::npos) break;
        } else {
            break;
        }
    }
    // The character after "<svg" is checked so that a longer element name starting the same way is
    // not taken for the root.
    const bool root = at != std::string::npos && text.compare(at, 4, "<svg") == 0 && at + 4 < text.size() &&
                      (std::isspace(static_cast<unsigned char>(text[at + 4])) || text[at + 4] == '>' || text[at + 4] == '/');
    const size_t close = root ? text.find('>', at) : std::string::npos;
    if (close == std::string::npos) {
        error = "not a readable SVG";
        return std::nullopt;
    }
    const std::string tag = text.substr(at, close - at);
    const auto w = Attribute(tag, "width"), h = Attribute(tag, "height");
    // Both lengths must be usable. With width="100%" and height="50", neither is taken and the
    // viewBox decides.
    if (w && h) {
        const auto pw = Pixels(*w), ph = Pixels(*h);
        if (pw && ph && *pw > 0 && *ph > 0) return Vector2{static_cast<float>(*pw), static_cast<float>(*ph)};
    }
    // Only a viewBox: take its size as pixels.
    if (const auto box = Attribute(tag, "viewBox")) {
        std::string numbers = *box;
        // Commas become spaces, which strtod skips, so "0,0,24,32" and "0 0 24 32" read alike.
        std::replace(numbers.begin(), numbers.end(), ',', ' ');
        double v[4] = {};
        const char* p = numbers.c_str();
        int n = 0;
        for (; n < 4; ++n) {
            char* end = nullptr;
            v[n] = std::strtod(p, &end);
            // Stopping early leaves n below 4, which rejects a viewBox with too few numbers.
            if (end == p) break;
            p = end;
        }
        // The first two numbers are the origin and do not affect the size: "10 10 24 32" is 24 by
        // 32.
        if (n == 4 && v[2] > 0 && v[3] > 0) return Vector2{static_cast<float>(v[2]), static_cast<float>(v[3])};
    }
    error = "the SVG has no width, height or viewBox";
    return std::nullopt;
}

std::optional<Vector2> PictureSize::Read(const std::filesystem::path& file, std::string& error) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) {
        error = "no such file";
        return std::nullopt;
    }
    std::string ext = file.extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (ext != ".svg") return PngSize(file, error);
    // Checked before reading, so a file above 16 MiB is never pulled into memory. `ec` catches a
    // size that could not be obtained.
    if (std::filesystem::file_size(file, ec) > kMaxSvgBytes || ec) {
        error = "not a readable SVG";
        return std::nullopt;
    }
    std::ifstream in(file, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return OfSvg(text, error);
}

} // namespace Engine

/*
 * Reads font assets from JSON and answers, for a character and a style, which face draws it and
 * whether that face must be thickened or slanted. LoadFont checks fields and file names without
 * opening a face; that waits until Face is first asked for a style. FaceFor walks a chain built
 * once from the font and its fallbacks, asking Face of one font after another. Both results are
 * cached in the font, so its fields must be final before the first lookup.
 */
#include "engine/ui/Font.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/platform/Paths.h"
#include "engine/serialize/Validator.h"
#include "engine/ui/FontFace.h"

namespace Engine {
namespace {

Resources::LoadResult LoadFont(const std::filesystem::path& file, const std::string&) {
    Resources::LoadResult result;
    std::ifstream in(file);
    // With exceptions turned off, bad syntax gives a discarded value, and so does a file that
    // could not be opened; both end in the error below.
    nlohmann::json j = nlohmann::json::parse(in, nullptr, false);
    if (j.is_discarded() || !j.is_object()) {
        result.error = "not a JSON object";
        return result;
    }
    auto font = std::make_shared<Font>();
    // An absent key passes and leaves the name empty, which Face later reads as "no such style". A
    // name that is present must lead to an existing file.
    auto text = [&](const char* key, std::string& into) {
        if (!j.contains(key)) return true;
        if (!j[key].is_string()) {
            result.error = std::string("field '") + key + "' must be a file name";
            return false;
        }
        into = j[key].get<std::string>();
        if (Font::FindFile(into).empty()) {
            result.error = std::string("field '") + key + "': font file '" + into + "' not found in the assets' Fonts folder or the build's";
            return false;
        }
        return true;
    };
    // Unknown keys are errors, so a misspelt "bolditalic" is reported instead of silently losing
    // the style.
    for (const auto& [key, value] : j.items())
        if (key != "regular" && key != "bold" && key != "italic" && key != "boldItalic" && key != "faceIndex" && key != "fallbacks") {
            result.error = "unknown field '" + key + "'";
            return result;
        }
    if (!j.contains("regular")) {
        result.error = "field 'regular' (the font file) is missing";
        return result;
    }
    if (!text("regular", font->regular) || !text("bold", font->bold) || !text("italic", font->italic) ||
        !text("boldItalic", font->boldItalic))
        return result;
    if (j.contains("faceIndex")) {
        if (!j["faceIndex"].is_number_integer() || j["faceIndex"].get<int>() < 0) {
            result.error = "field 'faceIndex' must be a whole number from 0";
            return result;
        }
        font->faceIndex = j["faceIndex"].get<int>();
    }
    if (j.contains("fallbacks")) {
        if (!j["fallbacks"].is_array()) {
            result.error = "field 'fallbacks' must be a list of font assets";
            return result;
        }
        for (const auto& f : j["fallbacks"]) {
            if (!f.is_string() || !Resources::Exists<Font>(f.get<std::string>())) {
                result.error = "field 'fallbacks': no font asset '" + (f.is_string() ? f.get<std::string>() : f.dump()) + "'";
                return result;
            }
            font->fallbacks.emplace_back(f.get<std::string>());
        }
    }
    result.asset = font;
    return result;
}

} // namespace

ENGINE_REGISTER_ASSET(Font, (std::vector<std::string>{".font.json"}), LoadFont)

// `korvane validate` reads every font asset as the game does: its fields,
// its files (in the assets' Fonts folder or the build's) and its fallbacks.
const bool kFontCheck = Validator::RegisterFileCheck(
    ".font.json", [](const std::filesystem::path& file, const std::string& relative, std::vector<std::string>& problems) {
        const Resources::LoadResult r = LoadFont(file, relative);
        if (!r.error.empty()) problems.push_back(relative + ": " + r.error);
    });

// The assets' folder is tried first, so a file there wins over one of the same name in the build's
// folder. A name with ".." anywhere in it, even "a..b.ttf", counts as not found.
std::string Font::FindFile(const std::string& name) {
    namespace fs = std::filesystem;
    if (name.empty() || name.find("..") != std::string::npos) return {};
    std::error_code ec;
    std::vector<fs::path> places{Paths::AssetsPath() / "Fonts" / name};
#ifdef KORVANE_FONTS_DIR
    places.push_back(fs::path(KORVANE_FONTS_DIR) / name);
#endif
    // The error code overload makes an unreadable path count as missing instead of throwing.
    for (const auto& p : places)
        if (fs::is_regular_file(p, ec)) return p.string();
    return {};
}

// The weak pointer shares the font while somebody holds it but does not keep it alive; after the
// last holder lets go, the next call loads it again.
std::shared_ptr<Font> Font::Default() {
    static std::weak_ptr<Font> cached;
    if (auto f = cached.lock()) return f;
    auto f = Resources::Load<Font>("Fonts/NotoSans");
    cached = f;
    return f;
}

Font::Choice Font::Face(bool wantBold, bool wantItalic) {
    // Bold is bit 0 and italic bit 1, so bold italic is slot 3.
    const int slot = (wantBold ? 1 : 0) | (wantItalic ? 2 : 0);
    if (_facesOpened[slot]) return _faces[slot];
    const std::string* file = &regular;
    Choice c;
    if (wantBold && wantItalic && !boldItalic.empty()) file = &boldItalic;
    else if (wantBold && wantItalic && !bold.empty()) {
        file = &bold;
        c.synthItalic = true;
    } else if (wantBold && !bold.empty()) file = &bold;
    else if (wantItalic && !italic.empty()) file = &italic;
    else {
        c.synthBold = wantBold;
        c.synthItalic = wantItalic;
    }
    // faceIndex applies to whichever style file was picked, not just the regular one.
    const std::string path = FindFile(*file);
    c.face = path.empty() ? nullptr : FontFace::Open(path, faceIndex);
    _faces[slot] = c;
    // The slot is marked even when the face is null, so an unreadable file is not tried again for
    // every character.
    _facesOpened[slot] = true;
    return c;
}

// Looking for itself in the list first keeps a font from appearing twice and ends loops of
// fallbacks. If A falls back on B and C, and B on D, the order is A, B, D, C.
void Font::Chain(std::vector<Font*>& out) {
    if (std::find(out.begin(), out.end(), this) != out.end()) return;
    out.push_back(this);
    for (const auto& f : fallbacks)
        if (Font* next = f.Get()) next->Chain(out);
}

Font::Choice Font::FaceFor(char32_t ch, bool wantBold, bool wantItalic) {
    if (!_chainBuilt) {
        _chain.clear();
        Chain(_chain);
        _chainBuilt = true;
    }
    for (Font* f : _chain) {
        Choice c = f->Face(wantBold, wantItalic);
        if (c.face && c.face->HasGlyph(ch)) return c;
    }
    // No font has the character: this font's own face is returned and may be null, so callers must
    // check it.
    return Face(wantBold, wantItalic);
}

} // namespace Engine

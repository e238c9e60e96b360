#pragma once
// A font asset: the files of one typeface and the fonts to fall back on for
// characters it lacks. "Fonts/NotoSans.font.json":
//
//   { "regular": "NotoSans-Regular.ttf", "bold": "NotoSans-Bold.ttf",
//     "italic": "NotoSans-Italic.ttf", "boldItalic": "NotoSans-BoldItalic.ttf",
//     "faceIndex": 0, "fallbacks": ["Fonts/WenQuanYiMicroHei", "Fonts/NotoSansArabic"] }
//
// Only "regular" is required; a missing style is drawn by slanting or
// thickening the regular face. Font files are looked up by name in the
// assets' "Fonts" folder, then in the build's font folder (the build copies
// them there from the system's font packages), never through a font
// configuration guess. A character no font of the chain has draws with the
// first font and is reported once.

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Object.h"
#include "engine/platform/Resources.h"

namespace Engine {

class FontFace;

class Font : public Object {
public:
    std::string regular, bold, italic, boldItalic;
    int faceIndex = 0;
    std::vector<AssetRef<Font>> fallbacks;

    struct Choice {
        FontFace* face = nullptr;
        bool synthBold = false, synthItalic = false;
    };
    // The face of this font for a style (null when its file cannot be read).
    Choice Face(bool bold, bool italic);
    // The first font of the chain (this one, then its fallbacks, depth first,
    // each once) whose face for the style has the character.
    Choice FaceFor(char32_t c, bool bold, bool italic);

    // The path of a font file named in an asset, or empty when none exists.
    static std::string FindFile(const std::string& name);
    // The font texts use when they name none ("Fonts/NotoSans").
    static std::shared_ptr<Font> Default();

private:
    void Chain(std::vector<Font*>& out);
    Choice _faces[4];
    bool _facesOpened[4] = {false, false, false, false};
    std::vector<Font*> _chain;
    bool _chainBuilt = false;
};

} // namespace Engine

#pragma once
// The labels of the in-level screens: every text they show is a message of
// the language files, written through these few calls so the screens never
// depend on how the label component keeps its text.

#include <string>

#include "engine/core/Math.h"
#include "engine/ui/Text.h"

namespace Korvane {

using ScreenText = Engine::Text;

namespace ScreenTexts {

inline void Set(ScreenText* label, const std::string& text) {
    if (!label || label->text == text) return;
    label->text = text;
    label->ForceMeshUpdate();
}

inline std::string Get(const ScreenText* label) { return label ? label->text : std::string(); }

// The number of characters (not bytes) of a label's text.
inline int CharacterCount(const ScreenText* label) {
    if (!label) return 0;
    int count = 0;
    for (const unsigned char c : label->text) count += (c & 0xC0) != 0x80;
    return count;
}

inline void SetAlpha(ScreenText* label, float alpha) {
    if (label) label->color.a = alpha;
}

} // namespace ScreenTexts
} // namespace Korvane

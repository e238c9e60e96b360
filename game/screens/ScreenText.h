#pragma once
// The labels of the in-level screens: every text they show is a message of
// the language files, written through the localized label (which shows it
// right to left in Arabic), through these few calls.

#include <string>

#include "engine/core/Math.h"
#include "engine/ui/Graphic.h"
#include "text/TSTextMesh.h"

namespace Korvane {

using ScreenText = Tessel::MultiText::TSTextMesh;

namespace ScreenTexts {

inline void Set(ScreenText* label, const std::string& text) {
    if (!label || label->text() == text) return;
    label->SetText(text);
}

inline std::string Get(const ScreenText* label) { return label ? label->text() : std::string(); }

// The number of characters (not bytes) of a label's text.
inline int CharacterCount(const ScreenText* label) {
    int count = 0;
    for (const unsigned char c : Get(label)) count += (c & 0xC0) != 0x80;
    return count;
}

inline void SetAlpha(ScreenText* label, float alpha) {
    if (!label) return;
    Engine::Color c = label->color();
    c.a = alpha;
    label->SetColor(c);
}

// The graphic that shows the label now (for fades).
inline Engine::Graphic* Graphic(const ScreenText* label) { return label ? label->GetMaskableGraphic() : nullptr; }

} // namespace ScreenTexts
} // namespace Korvane

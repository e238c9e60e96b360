#pragma once
// The labels of the menus: every text they show is a message of the
// language files, written through these few calls so the screens never
// depend on how the label component keeps its text.

#include <string>

#include "engine/core/Math.h"
#include "engine/ui/Text.h"

namespace Korvane::MainMenu::MenuText {

inline void Set(Engine::Text* label, const std::string& text) {
    if (!label || label->text == text) return;
    label->text = text;
    label->ForceMeshUpdate();
}

inline std::string Get(const Engine::Text* label) { return label ? label->text : std::string(); }

inline void SetColor(Engine::Text* label, const Engine::Color& color) {
    if (label) label->color = color;
}

} // namespace Korvane::MainMenu::MenuText

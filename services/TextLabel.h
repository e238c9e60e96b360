#pragma once
// Writes the shown text of a text label chosen in the scene. The label is any
// component with a reflected text field named "text" (the text widget of the
// canvas, the localized text mesh), so the bridge and the stamina display do
// not tie themselves to one widget class.

#include <optional>
#include <string>

#include "engine/core/Component.h"

namespace KyxSDK {

class TextLabel {
public:
    // False, with an error naming the component, when it has no "text" field.
    // Nothing (and no error) for no label.
    static bool Set(Engine::Component* label, const std::string& text);
    // The label's text; empty when there is no label or it has no text.
    static std::optional<std::string> Get(Engine::Component* label);
};

} // namespace KyxSDK

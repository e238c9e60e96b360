#pragma once
// Shows messages of the interface language on a label, set in the scene:
//
//   { "component": "Korvane::LocalizedText", "MessageKeys": ["goal1", "goal2"],
//     "Format": "{0} <b>20</b> {1}" }
//
// When it starts it looks the keys up (LocalizationManager::GetMessage),
// puts them in place of {0}, {1}, ... of `Format` ("{0}" when empty) and
// writes the result through the object's TSTextMesh, or into its Text when
// it has none. A language change reloads the scene, which runs it again.

#include <string>
#include <vector>

#include "engine/core/Component.h"

namespace Korvane {

class LocalizedText : public Engine::Behaviour {
public:
    std::vector<std::string> MessageKeys;
    std::string Format;

    // The text for the current language.
    std::string Compose() const;
    void Refresh();

    void Start() override;
    void Reflect(Engine::Reflector& r) override;
};

} // namespace Korvane

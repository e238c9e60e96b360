#pragma once
// The same switch for a text placed in the world rather than on a canvas
// (labels on the map): on exactly when the interface language is Arabic.
//
//   { "component": "Tessel::MultiText::RTLWorldTextSwitch" }   // beside an Engine::UI::RTLText

#include "engine/core/Component.h"

namespace Tessel::MultiText {

class RTLWorldTextSwitch : public Engine::Behaviour {
public:
    void Start() override;
};

} // namespace Tessel::MultiText

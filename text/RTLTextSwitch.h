#pragma once
// Sets the right-to-left switch of the interface text on its object when
// it starts: on exactly when the interface language is Arabic.
//
//   { "component": "Tessel::MultiText::RTLTextSwitch" }   // beside an Engine::UI::RTLText

#include "engine/core/Component.h"

namespace Tessel::MultiText {

class RTLTextSwitch : public Engine::Behaviour {
public:
    void Start() override;
};

} // namespace Tessel::MultiText

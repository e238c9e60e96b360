#pragma once
// Makes a canvas hear taps. A canvas without an enabled GraphicRaycaster
// (on the canvas's own object) is deaf: taps pass through it to the
// canvases below and to the map. Screens switch their raycaster off while
// they fade or load, so no second tap lands.
//
//   { "component": "Engine::UI::GraphicRaycaster" }

#include "engine/core/Component.h"

namespace Engine {

class GraphicRaycaster : public Behaviour {
public:
    // Graphics whose raycastTarget is off never take a tap; this skips
    // graphics drawn with an alpha of (nearly) zero as well, when set.
    bool ignoreTransparent = false;

    void Reflect(Reflector& r) override;
};

} // namespace Engine

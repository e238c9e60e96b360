#pragma once
// A panel that switches itself off, from a button or an animation event.

#include "engine/core/Component.h"

namespace GameHelper::UI {

class HidePanel : public Engine::Behaviour {
public:
    void DeActive();
};

} // namespace GameHelper::UI

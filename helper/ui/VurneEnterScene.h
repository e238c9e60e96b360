#pragma once
// On the entry scene: goes on to the logo screen (build index 1) at once,
// not in the background.

#include "engine/core/Component.h"

namespace GameHelper::UI {

class VurneEnterScene : public Engine::Behaviour {
public:
    static constexpr int NextSceneIndex = 1;
    void Start() override;
};

} // namespace GameHelper::UI

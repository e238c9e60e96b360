#pragma once
// Places an object between two designed spots by the screen's shape, once
// when it starts and again whenever the window's drawing size changes: with
// t = clamp01(max(0, height / width - 0.461) / 0.101), the object's world
// position is positionAt195by90 + (positionAt160by90 - positionAt195by90) * t.
// A screen of 19.5:9 or longer gets positionAt195by90, one of 16:9 or
// squarer gets positionAt160by90, shapes in between a blend.

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Math.h"

namespace GameHelper::UI {

class RepositionWithScreenRatio : public Engine::Behaviour {
public:
    Engine::Vector3 positionAt160by90{0, 0, 0};
    Engine::Vector3 positionAt195by90{0, 0, 0};

    // The blend factor t for a screen of this size.
    static float Blend(int screenWidth, int screenHeight);
    Engine::Vector3 PositionFor(int screenWidth, int screenHeight) const;

    void Start() override;
    void OnDestroy() override;
    void Reflect(Engine::Reflector& r) override;

private:
    void Apply();
    Engine::Event<int, int>::Token _resizeToken = 0;
};

} // namespace GameHelper::UI

#pragma once
// The main menu's title: on the first visit of a run its words come in one
// after another, then the road picture under them cycles its colour. Later
// visits show the title as it stands.

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/platform/Resources.h"
#include "engine/render/Sprite.h"

namespace Engine {
class Animator;
class SpriteRenderer;
class Image;
}

namespace Korvane::MainMenu {

class MainMenu_TitleAnimator : public Engine::Behaviour {
public:
    static inline bool AnimationPlayed = false;

    std::vector<Engine::Ref<Engine::Animator>> AllAnimators;
    float waitTimeForNextWord = 0.3f;
    // The road picture (an interface image) and its animation player.
    Engine::Ref<Engine::Image> RoadRenderer;
    Engine::AssetRef<Engine::Sprite> RoadSprite;
    float RoadColorDuration = 3.0f;
    std::vector<Engine::Color> RoadColors;

    void Awake() override;
    void Start() override;
    void Reflect(Engine::Reflector& r) override;

    void LoopAnimation(int i);
    void LoopRoadColor(int i);
};

} // namespace Korvane::MainMenu

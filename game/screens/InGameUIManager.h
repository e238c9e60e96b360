#pragma once
// The heads-up display of a running level: the city's name, the progress bar
// that fills as cars arrive, and the row of diamonds crossed out one by one
// for every angry driver and every crash. Crossing the last diamond ends the
// level. It draws through the canvas on its own object: showing and hiding
// it switch that canvas.

#include <cstdint>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"
#include "game/screens/IGameUI.h"
#include "game/screens/ScreenText.h"
#include "helper/Singleton.h"

namespace Engine {
class Image;
}

namespace Korvane {

class InGameUIManager : public GameHelper::Singleton<InGameUIManager>, public IGameUI {
public:
    // Shows the level's city.
    Engine::Ref<ScreenText> CityName;
    // The delivery bar: its animator plays the gain/lose pulse, the filled
    // image on the same object shows the progress (0..1).
    Engine::Ref<Engine::Animator> ProgressBar;
    // Parent of the diamond icons.
    Engine::Ref<Engine::Transform> DiamondsParent;

    void Start() override;
    void Reflect(Engine::Reflector& r) override;

    // The new progress as a fraction 0..1.
    void ChangeScoreFillAmount(float value);
    // Crosses out the next diamond; the last one ends the level.
    void IncreaseCross();
    // The pause button.
    void OnPauseClick();
    void ActivateUI() override;
    void DeactivateUI() override;

    // Diamonds crossed out so far.
    int32_t CurrentCrossIndex() const { return _currentCrossIndex; }
    int DiamondCount() const { return static_cast<int>(_diamonds.size()); }
    // The bar's fill amount (0 without a bar image).
    float FillAmount() const;
    // Shown (ActivateUI) or hidden (DeactivateUI): the canvas is on.
    bool Visible() const;

private:
    void Toggle(bool val);
    void GatherDiamonds();
    Engine::Image* BarImage() const;

    std::vector<Engine::Ref<Engine::Animator>> _diamonds;
    int32_t _currentCrossIndex = 0;
    bool _gathered = false;
};

} // namespace Korvane

#pragma once
// Step 3: a tap turns the light red; a held driver grows angry (at double
// speed) and costs a diamond; a tap lets the angry driver go.

#include <cstdint>

#include "game/tutorial/TutorialState.h"

namespace Korvane::Tutorial {

class State3 : public TutorialState {
public:
    using TutorialState::TutorialState;

    void Init() override;
    void OnTrafficLightTap() override;
    void OnCarAngry() override;
    void OnCarFinish() override;

    // How far the step has got: 0 waiting for the tap to red, 1 waiting for
    // the tap that lets the angry driver go, 2 done.
    int32_t Progress() const { return _time; }

private:
    int32_t _time = 0;
};

} // namespace Korvane::Tutorial

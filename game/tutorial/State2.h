#pragma once
// Step 2: a double tap turns the light green for three cars.

#include <cstdint>

#include "game/tutorial/TutorialState.h"

namespace Korvane::Tutorial {

class State2 : public TutorialState {
public:
    using TutorialState::TutorialState;

    void Init() override;
    void OnTrafficLightDoubleTap() override;
    void OnCarFinish() override;

    // Cars that reached the exit during this step.
    int32_t carPassed = 0;
};

} // namespace Korvane::Tutorial

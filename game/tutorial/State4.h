#pragma once
// Step 4: a staged crash. The tutorial lets a lane A car go itself just as a
// lane B car crosses its way; the wreck costs a diamond, and the step ends
// once every car that was on the map when it began has gone (the wrecks
// cleared by the player's taps).

#include <vector>

#include "engine/core/Object.h"
#include "game/tutorial/TutorialState.h"

namespace Korvane {
class Cars;
}

namespace Korvane::Tutorial {

class State4 : public TutorialState {
public:
    using TutorialState::TutorialState;

    // The tutorial's own tap on the light, and the crossing car, after these
    // many seconds of the step.
    static constexpr float ReleaseTime = 3.8f;
    static constexpr float CrossingCarTime = 2.25f;

    void Init() override;
    void OnAccident() override;
    void OnFinish();

    // The cars present when the step began.
    std::vector<Engine::Ref<Cars>> listCars;
};

} // namespace Korvane::Tutorial

#pragma once
// Step 1: one tap lets one car go.

#include "game/tutorial/TutorialState.h"

namespace Korvane::Tutorial {

class State1 : public TutorialState {
public:
    using TutorialState::TutorialState;

    void Init() override;
    void OnTrafficLightTap() override;
    void OnCarFinish() override;

    bool TapDone() const { return _tapDone; }

private:
    bool _tapDone = false;
};

} // namespace Korvane::Tutorial

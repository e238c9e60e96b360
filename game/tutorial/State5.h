#pragma once
// Step 5: the closing tips, then the scene turns into an ordinary level that
// cannot be failed.

#include "game/tutorial/TutorialState.h"

namespace Korvane::Tutorial {

class State5 : public TutorialState {
public:
    using TutorialState::TutorialState;

    void Init() override;
};

} // namespace Korvane::Tutorial

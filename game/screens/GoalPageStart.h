#pragma once
// For the tools that play a level as a player does (the window's bot,
// screenshots, autoplay, replays): where the goal page's start button is on
// the screen, so that the tool taps it through the real tap path, and
// whether the level has started since.

#include <optional>

#include "engine/core/Math.h"

namespace Korvane {

class GoalScreen;

class GoalPageStart {
public:
    // The goal page of the active scene while it is shown, else null.
    static GoalScreen* Page();
    // The middle of the normal start button (or of the Rush Hour button) in
    // screen pixels from the bottom-left corner, laid out for the current
    // screen; nothing without a shown goal page or that button.
    static std::optional<Engine::Vector2> ButtonPoint(bool rush);
    // The level runs: the page is gone and the level manager is active.
    static bool Started();
};

} // namespace Korvane

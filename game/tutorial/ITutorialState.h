#pragma once
// One step of the tutorial. The event generator raises the first five calls
// when the game's state changes; the manager calls Init() when the step
// becomes current.

namespace Korvane::Tutorial {

class ITutorialState {
public:
    virtual ~ITutorialState() = default;

    // The light's flag that lets cars go changed (either way).
    virtual void OnTrafficLightTap() = 0;
    // The light's lamp entered or left green.
    virtual void OnTrafficLightDoubleTap() = 0;
    // A car reached the exit.
    virtual void OnCarFinish() = 0;
    // The watched car became angry, or stopped being angry.
    virtual void OnCarAngry() = 0;
    // The crash count left zero, or returned to it.
    virtual void OnAccident() = 0;
    // The step begins.
    virtual void Init() = 0;
};

} // namespace Korvane::Tutorial

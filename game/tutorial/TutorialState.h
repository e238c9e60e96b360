#pragma once
// What the five steps share: the manager they drive, and the delayed actions
// they schedule on the helper host. A scheduled action keeps its step alive
// (a step's actions still run after the next step has begun), and it does
// nothing once the manager is gone, so no action outlives the scene.

#include <functional>
#include <memory>

#include "engine/core/Object.h"
#include "game/tutorial/ITutorialState.h"

namespace Korvane::Tutorial {

class TutorialManager;

class TutorialState : public ITutorialState, public std::enable_shared_from_this<TutorialState> {
public:
    explicit TutorialState(TutorialManager* manager) : Manager(manager) {}

    void OnTrafficLightTap() override {}
    void OnTrafficLightDoubleTap() override {}
    void OnCarFinish() override {}
    void OnCarAngry() override {}
    void OnAccident() override {}

    Engine::Ref<TutorialManager> Manager;

    using Action = std::function<void(TutorialManager&)>;
    // After `seconds` of game time, `action` with the manager, if it is still there.
    static void After(Engine::Ref<TutorialManager> manager, float seconds, Action action);

protected:
    // The same, keeping this step alive until then.
    void After(float seconds, Action action);
    // Once a frame `check` is asked; when it answers false, `action` runs.
    void WaitWhile(std::function<bool(TutorialManager&)> check, Action action);
};

} // namespace Korvane::Tutorial

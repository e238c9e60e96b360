#pragma once
// A countdown that rides on a component: its Update advances `Wait` once per
// frame in game time, so a paused game freezes it.

#include <functional>
#include <memory>

#include "engine/core/Component.h"

namespace GameHelper::Utilities {

class WaitClass : public Engine::Behaviour {
public:
    class Waiting {
    public:
        explicit Waiting(float time);
        Waiting(float time, std::function<void()> task);

        float FinishTime() const { return _finishTime; }
        bool Done() const { return _done; }
        std::function<void()> OnFinish;

        // The elapsed time is tested before this frame's time is added, so
        // the countdown fires one frame after `FinishTime` was crossed.
        void Update();
        // Runs again from 0; OnFinish stays.
        void Reset();

    private:
        float _finishTime;
        bool _done = false;
        float _time = 0.0f;
    };

    std::shared_ptr<Waiting> Wait;

    void Update() override;
    // Without a `Wait` these log an error; Done() then gives false.
    void ResetTime();
    bool Done() const;
};

} // namespace GameHelper::Utilities

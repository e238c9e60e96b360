#pragma once
// A condition watched from a component: each frame, until it holds, its
// Update tests `WaitWhile.FinishTest` and fires `OnFinish` once it is true.

#include <functional>
#include <memory>

#include "engine/core/Component.h"

namespace GameHelper::Utilities {

class WaitWhileClass : public Engine::Behaviour {
public:
    class While {
    public:
        explicit While(std::function<bool()> test);
        While(std::function<bool()> test, std::function<void()> task);

        const std::function<bool()>& FinishTest() const { return _finishTest; }
        bool Done() const { return _done; }
        std::function<void()> OnFinish;

        // Tests even when already done; the owning component stops asking
        // once it is.
        void Update();
        void Reset();

    private:
        std::function<bool()> _finishTest;
        bool _done = false;
    };

    std::shared_ptr<While> WaitWhile;

    void Update() override;
    // Without a `WaitWhile` these log an error; Done() then gives false.
    // ResetTime() clears only Done.
    void ResetTime();
    bool Done() const;
};

} // namespace GameHelper::Utilities

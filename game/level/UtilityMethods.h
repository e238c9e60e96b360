#pragma once

#include <algorithm>
#include <functional>
#include <initializer_list>
#include <vector>

#include "engine/core/Math.h"

namespace Korvane {

class UtilityMethods {
public:
    UtilityMethods() = delete;

    static Engine::Color SetAlpha(Engine::Color c, float a);

    // Whether `array` holds a value equal to `main`:
    //   InArray(status, {CarStatus::Damaged, CarStatus::Dead})
    template <class T>
    static bool InArray(const T& main, std::initializer_list<T> array) {
        return std::find(array.begin(), array.end(), main) != array.end();
    }
    template <class T>
    static bool InArray(const T& main, const std::vector<T>& array) {
        return std::find(array.begin(), array.end(), main) != array.end();
    }

    // A countdown its owner advances once per frame (a car's patience). It
    // counts scaled time, so a paused game freezes it.
    class WaitingClass {
    public:
        explicit WaitingClass(float time);
        WaitingClass(float time, std::function<void()> task);

        float FinishTime() const { return _finishTime; }
        bool Done() const { return _done; }
        std::function<void()> OnFinish;

        // The elapsed time is tested before this frame's time is added, so a
        // countdown fires one update after `FinishTime` was crossed, and one
        // of 0 or less on its first update.
        void Update();
        // Runs again from 0; OnFinish stays.
        void Reset();
        // Fires at the next Update().
        void FinishNow();

    private:
        float _finishTime;
        bool _done = false;
        float _time = 0.0f;
    };
};

} // namespace Korvane

#pragma once
// The hidden host of timed routines for code that has no scene object of its
// own (or must not depend on one), plus the helper library's small value
// types and functions.
//
// The host is an object named "Vantoriel" made in the active scene on first
// use. It dies with that scene and takes every routine it runs along, so an
// action scheduled before a scene change never runs after it; the next use
// makes a fresh host in the new scene.
//
// Every wait counts scaled game time: a paused game (time scale 0) holds all
// pending delayed actions.

#include <functional>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/Random.h"
#include "engine/core/Routine.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/Renderer.h"
#include "engine/serialize/Reflector.h"
#include "engine/ui/Graphic.h"

namespace GameHelper {

class Helper : public Engine::Behaviour {
public:
    using Action = std::function<void()>;
    using Check = std::function<bool()>;

    // An interval that lanes and hazard timetables draw a delay from.
    struct Range {
        float Minimum = 0.0f;
        float Maximum = 0.0f;

        float Clamp(float value) const;
        // "[Range 2 To 5]"
        std::string ToString() const;
        void Reflect(Engine::Reflector& r);
    };

    enum class Side { Left = -1, Center = 0, Right = 1 };

    // Largest per-channel difference that ColorAlmostEqual still accepts.
    static constexpr float minColorCorrectionCheck = 0.05f;

    static Helper* Instance();

    // Runs `action` once after `time` seconds of game time; never in the
    // frame it was scheduled in, even for 0.
    Engine::Coroutine WaitAndDo(float time, Action action);
    // `check` is tested now and then once a frame; `action` runs in the frame
    // the condition ends the wait.
    Engine::Coroutine WaitWhile(Check check, Action action);
    Engine::Coroutine WaitUntil(Check check, Action action);
    // Each frame: stop once `check` is false, else run `action`.
    Engine::Coroutine WaitWhileUpdate(Check check, Action action);
    // Calls `function` once a frame until it returns false.
    Engine::Coroutine DoWhile(Check function);

    // The routines behind the waits, for callers that start them themselves.
    static Engine::Routine WaitEnumerator(float time, Action action);
    static Engine::Routine WaitWhileEnumerator(Check check, Action action);
    static Engine::Routine WaitUntilEnumerator(Check check, Action action);
    static Engine::Routine WaitWhileUpdateEnumerator(Check check, Action action);

    // Wraps to the other end: `min` above `max`, `max` below `min`.
    static int CycleNumber(int value, int min, int max);
    static float Map(float value, float max);
    static float Map(float number, float value, float max);
    static float Map(float number, float value, float min, float max);

    // Throws std::out_of_range for an empty list.
    template <class T>
    static T SelectRandom(std::span<const T> array) {
        if (array.empty()) throw std::out_of_range("SelectRandom needs at least one element");
        return array[static_cast<size_t>(Engine::Random::Range(0, static_cast<int>(array.size())))];
    }
    template <class T>
    static T SelectRandom(const std::vector<T>& array) {
        return SelectRandom(std::span<const T>(array));
    }

    // Colour fades over `duration` seconds of game time (the camera's also in
    // real time), run on the host. A fade cannot be cancelled; of two fades on
    // one target the later one writes last. A target that goes away mid-fade
    // ends its fade without the callback.
    static Engine::Coroutine ChangeSpriteColor(Engine::Ref<Engine::SpriteRenderer> sprite, Engine::Color to,
                                               float duration, Action completeCallback = {});
    static Engine::Coroutine ChangeUIColor(Engine::Ref<Engine::Graphic> graphic, Engine::Color to, float duration,
                                           Action completeCallback = {});
    static Engine::Coroutine ChangeMaterialColor(std::shared_ptr<Engine::Material> material, Engine::Color to,
                                                 float duration, Action completeCallback = {});
    static Engine::Coroutine ChangeCameraColor(Engine::Ref<Engine::Camera> camera, Engine::Color to, float duration,
                                               Action completeCallback = {}, bool obeyTimeScale = true);

    static Engine::Color ChangeColorAlpha(Engine::Color c, float a);
    static bool ColorAlmostEqual(const Engine::Color& a, const Engine::Color& b);

private:
    static inline Engine::Ref<Helper> _instance;
};

} // namespace GameHelper

ENGINE_ENUM_NAMES(GameHelper::Helper::Side, {"Left", GameHelper::Helper::Side::Left},
                  {"Center", GameHelper::Helper::Side::Center}, {"Right", GameHelper::Helper::Side::Right})

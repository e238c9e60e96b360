#pragma once
// Tweens: one property of a scene object or a material moved from the value
// it has when the tween starts to a target value over a duration.
//
//   Tween::LocalScale(icon, {0, 0, 0}, 0.25f).OnComplete([icon] { ... });
//   Tween::MaterialFloat(mat, "_Inverted", 1.0f, 1.0f).SetUpdate(true);
//
// Defaults: no delay, linear (no easing), played once, game time. A tween
// advances once a frame, at the start of the frame, by the frame's scaled
// time (or its real time after SetUpdate(true), so it also runs while the
// game is paused). It takes its start value when its delay is over, so it
// starts from wherever the property stands then; it ends exactly on the
// target value and then calls its completion callback.
//
// Tweens hold their target weakly: a target that is destroyed ends its
// tween quietly, without callbacks. A tween dies with the scene of its
// target; a material, which belongs to no scene, ties its tween to the scene
// that was active when the tween was made, unless SetLink names an object.
// Each world (Runtime) runs its own tweens.

#include <cstddef>
#include <functional>
#include <memory>
#include <string>

#include "engine/core/Math.h"

namespace Engine {

class Camera;
class Component;
class GameObject;
class Graphic;
class Material;
class SpriteRenderer;
class Transform;

enum class Ease { Linear, InQuad, OutQuad, InOutQuad, InCubic, OutCubic, InOutCubic, InSine, OutSine, InOutSine };

class Tween {
public:
    using Callback = std::function<void()>;
    struct State; // the running tween, owned by the world's tween runner

    // An empty handle: not active, and every setting is ignored.
    Tween() = default;

    // Colours: a sprite's tint, a UI graphic's colour, the camera's
    // background, a material's main colour ("_Color") or a named one. These
    // are defined beside the types they animate (render/RenderTweens.cpp,
    // ui/GraphicTween.cpp) on top of the generic makers below, so this floor
    // needs nothing of the drawing code.
    static Tween SpriteColor(SpriteRenderer* target, const Color& to, float duration);
    static Tween GraphicColor(Graphic* target, const Color& to, float duration);
    static Tween CameraColor(Camera* target, const Color& to, float duration);
    static Tween MaterialColor(const std::shared_ptr<Material>& target, const Color& to, float duration);
    static Tween MaterialColor(const std::shared_ptr<Material>& target, const std::string& property, const Color& to,
                               float duration);
    static Tween MaterialFloat(const std::shared_ptr<Material>& target, const std::string& property, float to,
                               float duration);
    // Positions (world or local to the parent) and the local scale.
    static Tween Move(Transform* target, const Vector3& to, float duration);
    static Tween LocalMove(Transform* target, const Vector3& to, float duration);
    static Tween LocalScale(Transform* target, const Vector3& to, float duration);
    // A plain number handed to `setter` on every step, for anything else.
    static Tween Value(float from, float to, float duration, std::function<void(float)> setter);

    // Generic makers for properties owned by the floors above. A component
    // target ends its tween when it (or its object) goes and dies with its
    // scene; a shared target (a material) lives as long as `alive` does and
    // belongs to the scene active when the tween was made. `target` is the
    // key that KillTweensOf finds the tween by.
    static Tween ComponentColor(Component* target, std::function<Color()> get, std::function<void(const Color&)> set,
                                const Color& to, float duration);
    static Tween SharedColor(std::weak_ptr<const void> alive, const void* target, std::function<Color()> get,
                             std::function<void(const Color&)> set, const Color& to, float duration);
    static Tween SharedFloat(std::weak_ptr<const void> alive, const void* target, std::function<float()> get,
                             std::function<void(float)> set, float to, float duration);

    // Settings; each returns the handle so they chain. Negative delays and
    // durations count as 0.
    Tween& SetDelay(float seconds);
    Tween& SetEase(Ease ease);
    // true: real time, ignoring the time scale; false: game time.
    Tween& SetUpdate(bool ignoreTimeScale);
    // Called once when the delay is over and the tween takes its start value.
    Tween& OnStart(Callback callback);
    // Called once when the tween reaches its target (or is killed with
    // `complete`), not when it is killed otherwise or its target goes away.
    Tween& OnComplete(Callback callback);
    // Ends the tween quietly when `object` is destroyed or its scene unloads.
    Tween& SetLink(GameObject* object);

    // Stops the tween; with `complete`, first sets the target value and
    // calls the completion callback.
    void Kill(bool complete = false);
    // Running or waiting out its delay.
    bool IsActive() const;
    // Past its delay (its start value is taken).
    bool IsStarted() const;

    // Kills every tween of a target (the component, transform or material
    // given when it was made); returns how many were running.
    static int KillTweensOf(const void* target, bool complete = false);
    // Kills every tween of the current world.
    static void KillAll();
    // Tweens running or waiting in the current world.
    static int ActiveCount();

    static float Evaluate(Ease ease, float t);

private:
    explicit Tween(std::weak_ptr<State> state) : _state(std::move(state)) {}
    static Tween Start(std::shared_ptr<State> state);

    std::weak_ptr<State> _state;
};

} // namespace Engine

/*
 * Animates values by calling stored closures once a frame. A maker such as Move builds a State,
 * Start hands it to the current Runtime's TweenRunner, and BeginFrame advances it through delay,
 * capture and eased writes until Finish writes the target value. The runner owns the states
 * through shared pointers while a Tween handle holds a weak one, so dropping a handle does not
 * stop its tween. Ending a tween only sets its `dead` flag, which makes it possible from inside a
 * callback; the runner erases the entry later.
 */
#include "engine/motion/Tween.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"

namespace Engine {

struct Tween::State {
    const void* target = nullptr;
    // The target is still there to be written.
    std::function<bool()> alive;
    // Takes the start value; writes the value at eased progress k (0..1),
    // the exact target value at k = 1.
    std::function<void()> capture;
    std::function<void(float)> apply;

    float duration = 0.0f;
    float delay = 0.0f;
    Ease ease = Ease::Linear;
    bool realTime = false;
    // Includes the delay, so the eased part runs from `delay` to `delay + duration`.
    double elapsed = 0.0;
    bool started = false;
    // Never cleared once set; the state may stay listed until the runner's next sweep.
    bool dead = false;
    Callback onStart;
    Callback onComplete;

    // Whose scene the tween dies with: the target's object, the linked
    // object, or (for materials and plain values) the scene active when it
    // was made.
    Ref<GameObject> owner;
    // Tells an owner that was destroyed from one that was never set, since `owner` tests false in
    // both cases.
    bool hasOwner = false;
    Ref<GameObject> link;
    bool hasLink = false;
    Scene* scene = nullptr;

    bool TargetAlive() const {
        if (hasOwner && !owner) return false;
        if (hasLink && !link) return false;
        return !alive || alive();
    }
    // The first of link, owner and stored scene that was set decides alone, so a linked tween
    // follows its link's scene even when its target sits in another. A link or owner already gone
    // matches no scene; TargetAlive ends that tween instead.
    bool BelongsTo(const Scene& s) const {
        if (hasLink) return link && &link->scene() == &s;
        if (hasOwner) return owner && &owner->scene() == &s;
        return scene == &s;
    }
};

namespace {

// Slack for float time sums, so that 25 frames of 0.02 s end a 0.5 s tween
// on the 25th frame and not the 26th.
constexpr double kTimeSlack = 1e-6;

// NaN and infinity also become 0, so an infinite duration finishes at once instead of never.
float NonNegative(float v) { return std::isfinite(v) && v > 0.0f ? v : 0.0f; }

// A std::exception from a callback is logged and stops here, so the other tweens of the pass still
// advance.
void Call(const Tween::Callback& callback, const char* what) {
    if (!callback) return;
    try {
        callback();
    } catch (const std::exception& e) {
        Log::Error(std::string("A tween's ") + what + " callback failed: " + e.what());
    }
}

// The flag goes up before any outside code runs: if the setter or the callback kills this same
// tween, KillState returns early and completion is not called twice.
void Finish(Tween::State& s) {
    s.dead = true;
    s.apply(1.0f);
    // A copy, because the callback may replace `onComplete` through its handle while it is
    // running.
    const Tween::Callback done = s.onComplete;
    Call(done, "completion");
}

// Completing a tween that still waits out its delay works without a capture, since apply(1) writes
// the target value and never reads the start value; its start callback is not called. If the
// target is gone, nothing is written or called.
void KillState(Tween::State& s, bool complete) {
    if (s.dead) return;
    if (complete && s.TargetAlive()) Finish(s);
    else s.dead = true;
}

class TweenRunner final : public Subsystem {
public:
    // During a pass new tweens go to `_added`, so `_active` does not grow or reallocate under
    // BeginFrame's loop.
    void Add(std::shared_ptr<Tween::State> s) { (_advancing ? _added : _active).push_back(std::move(s)); }

    void BeginFrame() override {
        const float scaled = Time::deltaTime();
        const float real = Time::unscaledDeltaTime();
        _advancing = true;
        // Tweens made by callbacks during this pass wait for the next frame.
        for (size_t i = 0; i < _active.size(); ++i) {
            const std::shared_ptr<Tween::State> s = _active[i];
            Advance(*s, scaled, real);
        }
        _advancing = false;
        std::erase_if(_active, [](const auto& s) { return s->dead; });
        // A tween killed while it waited here moves over still dead; the next pass skips it and
        // then erases it.
        for (auto& s : _added) _active.push_back(std::move(s));
        _added.clear();
    }

    void SceneUnloading(Scene& scene) override {
        for (auto* list : {&_active, &_added})
            for (auto& s : *list)
                if (s->BelongsTo(scene)) s->dead = true;
        // In mid-pass the flags are enough: erasing would shift later entries under BeginFrame's
        // index and make it skip some.
        if (!_advancing) std::erase_if(_active, [](const auto& s) { return s->dead; });
    }

    int KillTweensOf(const void* target, bool complete) {
        int count = 0;
        for (auto* list : {&_active, &_added}) {
            // Completion callbacks may add tweens; walk a copy.
            const auto snapshot = *list;
            for (const auto& s : snapshot) {
                // Tested for each entry in turn, because an earlier completion callback may have
                // killed a later tween of the snapshot; that one is not counted.
                if (s->dead || s->target != target) continue;
                ++count;
                KillState(*s, complete);
            }
        }
        return count;
    }

    // Sets flags only, with no completion calls and no erasing, so BeginFrame's loop stays valid
    // when a callback calls this.
    void KillAll() {
        for (auto* list : {&_active, &_added})
            for (auto& s : *list) s->dead = true;
    }

    // Dead entries can linger until a sweep, so the list sizes would count too many.
    int ActiveCount() const {
        int count = 0;
        for (const auto* list : {&_active, &_added})
            for (const auto& s : *list)
                if (!s->dead) ++count;
        return count;
    }

private:
    static void Advance(Tween::State& s, float scaled, float real) {
        if (s.dead) return;
        if (!s.TargetAlive()) {
            s.dead = true;
            return;
        }
        s.elapsed += s.realTime ? real : scaled;
        if (!s.started) {
            if (s.elapsed + kTimeSlack < s.delay) return;
            s.started = true;
            s.capture();
            const Tween::Callback start = s.onStart;
            Call(start, "start");
            // The start callback may have killed the tween or destroyed its target, so both are
            // tested again before the first write.
            if (s.dead) return;
            if (!s.TargetAlive()) {
                s.dead = true;
                return;
            }
        }
        // Time beyond the delay carries over: a delay of 0.05 s and a first frame of 0.08 s give a
        // first write at 0.03 s. The slack can leave this slightly below 0, which Evaluate clamps.
        const double run = s.elapsed - s.delay;
        // A zero duration finishes on the frame it starts, which also keeps it out of the division
        // below.
        if (s.duration <= 0.0f || run + kTimeSlack >= s.duration) {
            Finish(s);
            return;
        }
        s.apply(Tween::Evaluate(s.ease, static_cast<float>(run / s.duration)));
    }

    std::vector<std::shared_ptr<Tween::State>> _active;
    std::vector<std::shared_ptr<Tween::State>> _added;
    bool _advancing = false;
};

ENGINE_DEFAULT_SUBSYSTEM([](Runtime& rt) { rt.AddSubsystem(std::make_unique<TweenRunner>()); })

TweenRunner& Runner() {
    Runtime& rt = Runtime::Current();
    // A Runtime without a runner gets one on first use, even if that use is only a count or a
    // kill.
    if (auto* runner = rt.GetSubsystem<TweenRunner>()) return *runner;
    return rt.AddSubsystem(std::make_unique<TweenRunner>());
}

// A tween between two values of type V, read and written through `get` and
// `set`.
template <class V, class Get, class Set>
std::shared_ptr<Tween::State> Between(const V& to, float duration, Get get, Set set) {
    auto s = std::make_shared<Tween::State>();
    // Shared by both closures, so that capture can replace the start value apply reads. `get`
    // already runs here, so the target must be readable when the tween is made.
    auto from = std::make_shared<V>(get());
    s->capture = [from, get] { *from = get(); };
    // From 2 to 10, k = 0.25 writes 4. At k = 1 `to` itself is written, because the sum could
    // round to a neighbouring value.
    s->apply = [from, to, set](float k) { set(k >= 1.0f ? to : *from + (to - *from) * k); };
    s->duration = NonNegative(duration);
    return s;
}

// Ties a tween to a component target: it ends when the component or its
// object goes, and dies with the object's scene.
template <class C>
void OwnedBy(Tween::State& s, C* component) {
    const Ref<C> ref(component);
    s.target = component;
    s.alive = [ref] { return static_cast<bool>(ref); };
    s.owner = Ref<GameObject>(&component->gameObject());
    s.hasOwner = true;
}

// Leaves `hasOwner` false, which makes Start record the active scene for BelongsTo.
void OwnedByShared(Tween::State& s, std::weak_ptr<const void> alive, const void* target) {
    s.target = target;
    s.alive = [weak = std::move(alive)] { return !weak.expired(); };
}

// On true the makers return an empty handle, on which chained settings do nothing.
bool Missing(const void* target) {
    if (target) return false;
    Log::Warning("A tween was asked for without a target; nothing is animated.");
    return true;
}

} // namespace

Tween Tween::Start(std::shared_ptr<State> state) {
    if (!state->hasOwner && Runtime::HasCurrent()) state->scene = &Runtime::Current().activeScene();
    Tween handle{std::weak_ptr<State>(state)};
    // Settings the caller chains after this still arrive in time, since only a later BeginFrame
    // pass advances the tween.
    Runner().Add(std::move(state));
    return handle;
}

Tween Tween::ComponentColor(Component* target, std::function<Color()> get, std::function<void(const Color&)> set,
                            const Color& to, float duration) {
    if (Missing(target)) return {};
    auto s = Between(to, duration, std::move(get), std::move(set));
    OwnedBy(*s, target);
    return Start(std::move(s));
}

Tween Tween::SharedColor(std::weak_ptr<const void> alive, const void* target, std::function<Color()> get,
                         std::function<void(const Color&)> set, const Color& to, float duration) {
    if (Missing(target)) return {};
    auto s = Between(to, duration, std::move(get), std::move(set));
    OwnedByShared(*s, std::move(alive), target);
    return Start(std::move(s));
}

Tween Tween::SharedFloat(std::weak_ptr<const void> alive, const void* target, std::function<float()> get,
                         std::function<void(float)> set, float to, float duration) {
    if (Missing(target)) return {};
    auto s = Between(to, duration, std::move(get), std::move(set));
    OwnedByShared(*s, std::move(alive), target);
    return Start(std::move(s));
}

Tween Tween::Move(Transform* target, const Vector3& to, float duration) {
    if (Missing(target)) return {};
    // The closures dereference this Ref untested; Advance and KillState call them only after
    // TargetAlive has passed.
    const Ref<Transform> ref(target);
    auto s = Between(to, duration, [ref] { return ref->position(); }, [ref](const Vector3& p) { ref->SetPosition(p); });
    OwnedBy(*s, target);
    return Start(std::move(s));
}

Tween Tween::LocalMove(Transform* target, const Vector3& to, float duration) {
    if (Missing(target)) return {};
    const Ref<Transform> ref(target);
    auto s = Between(
        to, duration, [ref] { return ref->localPosition(); }, [ref](const Vector3& p) { ref->SetLocalPosition(p); });
    OwnedBy(*s, target);
    return Start(std::move(s));
}

Tween Tween::LocalScale(Transform* target, const Vector3& to, float duration) {
    if (Missing(target)) return {};
    const Ref<Transform> ref(target);
    auto s = Between(
        to, duration, [ref] { return ref->localScale(); }, [ref](const Vector3& v) { ref->SetLocalScale(v); });
    OwnedBy(*s, target);
    return Start(std::move(s));
}

// Has no target key, so KillTweensOf cannot find it. Its handle, a link, KillAll or the unloading
// of its scene can end it early.
Tween Tween::Value(float from, float to, float duration, std::function<void(float)> setter) {
    if (!setter) {
        Log::Warning("A value tween was asked for without a setter; nothing is animated.");
        return {};
    }
    auto s = Between(to, duration, [from] { return from; }, [setter](float v) { setter(v); });
    return Start(std::move(s));
}

Tween& Tween::SetDelay(float seconds) {
    // Ignored after the start, when a new delay would shift the progress and make the value jump.
    if (auto s = _state.lock(); s && !s->dead && !s->started) s->delay = NonNegative(seconds);
    return *this;
}

Tween& Tween::SetEase(Ease ease) {
    if (auto s = _state.lock()) s->ease = ease;
    return *this;
}

Tween& Tween::SetUpdate(bool ignoreTimeScale) {
    // `elapsed` is kept, so a switch in mid-run changes only which clock later frames add.
    if (auto s = _state.lock()) s->realTime = ignoreTimeScale;
    return *this;
}

Tween& Tween::OnStart(Callback callback) {
    if (auto s = _state.lock()) s->onStart = std::move(callback);
    return *this;
}

Tween& Tween::OnComplete(Callback callback) {
    if (auto s = _state.lock()) s->onComplete = std::move(callback);
    return *this;
}

Tween& Tween::SetLink(GameObject* object) {
    if (auto s = _state.lock()) {
        s->link = Ref<GameObject>(object);
        // Null removes the link, and the tween falls back to its owner or stored scene.
        s->hasLink = object != nullptr;
    }
    return *this;
}

void Tween::Kill(bool complete) {
    if (const auto s = _state.lock()) KillState(*s, complete);
}

bool Tween::IsActive() const {
    const auto s = _state.lock();
    return s && !s->dead;
}

bool Tween::IsStarted() const {
    const auto s = _state.lock();
    return s && s->started;
}

int Tween::KillTweensOf(const void* target, bool complete) {
    // Value tweens carry a null key, so without this test a null target would match them all.
    if (!target) return 0;
    return Runner().KillTweensOf(target, complete);
}

void Tween::KillAll() { Runner().KillAll(); }

int Tween::ActiveCount() { return Runner().ActiveCount(); }

float Tween::Evaluate(Ease ease, float t) {
    // Clamping first pins progress outside 0..1 to the curve's ends. The InOut curves mirror about
    // 0.5: InOutQuad gives 0.125 at 0.25 and 0.875 at 0.75.
    t = Mathf::Clamp01(t);
    constexpr float halfPi = Mathf::PI * 0.5f;
    switch (ease) {
    case Ease::Linear: return t;
    case Ease::InQuad: return t * t;
    case Ease::OutQuad: return 1.0f - (1.0f - t) * (1.0f - t);
    case Ease::InOutQuad: return t < 0.5f ? 2.0f * t * t : 1.0f - std::pow(-2.0f * t + 2.0f, 2.0f) * 0.5f;
    case Ease::InCubic: return t * t * t;
    case Ease::OutCubic: return 1.0f - std::pow(1.0f - t, 3.0f);
    case Ease::InOutCubic: return t < 0.5f ? 4.0f * t * t * t : 1.0f - std::pow(-2.0f * t + 2.0f, 3.0f) * 0.5f;
    case Ease::InSine: return 1.0f - std::cos(t * halfPi);
    case Ease::OutSine: return std::sin(t * halfPi);
    case Ease::InOutSine: return -(std::cos(Mathf::PI * t) - 1.0f) * 0.5f;
    }
    return t;
}

} // namespace Engine

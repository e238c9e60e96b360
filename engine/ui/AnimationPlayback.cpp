#include "engine/ui/AnimationPlayback.h"

#include <cstring>

#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Graphic.h"

namespace Engine {
namespace {

using Track = AnimatorController::Track;
using Property = AnimatorController::TrackProperty;

GameObject* Target(Animator& animator, const std::string& path) {
    if (path.empty()) return &animator.gameObject();
    Transform* t = animator.transform().Find(path);
    return t ? &t->gameObject() : nullptr;
}

// Equal to the bit (so -0 is not 0, and a NaN is written again).
bool SameBits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }
bool SameBits(const Vector3& a, const Vector3& b) { return SameBits(a.x, b.x) && SameBits(a.y, b.y) && SameBits(a.z, b.z); }

// The point of a state's clip a normalized time shows, worked out when a
// track first needs it (one-key tracks do not).
struct ClipPoint {
    const AnimatorController::State& state;
    double normalizedTime;
    float clip = 0.0f;
    bool known = false;
    float operator()() {
        if (!known) {
            clip = state.ClipTime(normalizedTime);
            known = true;
        }
        return clip;
    }
};

// A track's object and the parts of it tracks write to, and the value the
// track had at the clip point it was last read at (a clip held at its end
// or at a still moment asks for the same point again). A one-key track has
// its key's value everywhere and is not sampled at all.
struct TrackTarget {
    GameObject* object = nullptr;
    SpriteRenderer* renderer = nullptr;
    Image* image = nullptr;
    Graphic* graphic = nullptr;
    bool constant = false;
    bool sampled = false;
    float sampledAt = 0.0f;
    glm::vec4 value{0.0f};
    const std::string* sprite = nullptr;

    // The track's value at `clip`, as Track::Sample gives it.
    const glm::vec4& Sample(const Track& track, ClipPoint& clip) {
        if (constant) return track.keys.front().value;
        if (!sampled || !SameBits(clip(), sampledAt)) Read(track, clip());
        return value;
    }
    // The sprite at `clip` of a sprite track, as Track::SampleSprite gives it.
    const std::string& SampleSprite(const Track& track, ClipPoint& clip) {
        if (constant) return track.keys.front().sprite;
        if (!sampled || !SameBits(clip(), sampledAt)) Read(track, clip());
        return *sprite;
    }
    void Read(const Track& track, float clip) {
        value = track.Sample(clip);
        sprite = &track.SampleSprite(clip);
        sampledAt = clip;
        sampled = true;
    }
};

// Per animator: the targets of every state's tracks (one list, each
// state's from where `first` says), kept while the controller and the
// shape of the tree below the animator stay the same (paths name objects
// by the names below it; components come and go with its stamp).
struct Targets final : Animator::Attachment {
    const AnimatorController* controller = nullptr;
    uint64_t installs = 0;
    uint64_t stamp = 0;
    std::vector<TrackTarget> all;
    std::vector<std::vector<uint32_t>> first; // per layer, per state
    // The state asked for last and where its targets start (most frames
    // ask for the same one again).
    const AnimatorController::State* lastState = nullptr;
    TrackTarget* lastTargets = nullptr;

    bool Fresh(const Animator& animator, const AnimatorController& c) const {
        return controller == &c && installs == animator.controllerInstalls() &&
               stamp == animator.transform().subtreeStamp();
    }
    void Renew(Animator& animator, const AnimatorController& c) {
        controller = &c;
        installs = animator.controllerInstalls();
        stamp = animator.transform().subtreeStamp();
        all.clear();
        lastState = nullptr;
        lastTargets = nullptr;
        first.assign(c.layers().size(), {});
        for (size_t l = 0; l < c.layers().size(); ++l)
            for (const auto& state : c.layers()[l].states) {
                first[l].push_back(static_cast<uint32_t>(all.size()));
                for (const Track& track : state.tracks) {
                    TrackTarget t;
                    t.constant = track.keys.size() == 1;
                    t.object = Target(animator, track.path);
                    if (t.object) {
                        t.renderer = t.object->GetComponent<SpriteRenderer>();
                        t.image = t.object->GetComponent<Image>();
                        t.graphic = t.object->GetComponent<Graphic>();
                    }
                    all.push_back(t);
                }
            }
    }
    TrackTarget* For(size_t layer, const AnimatorController::State& state) {
        if (&state == lastState) return lastTargets;
        const auto& states = controller->layers()[layer].states;
        lastState = &state;
        lastTargets = all.data() + first[layer][static_cast<size_t>(&state - states.data())];
        return lastTargets;
    }
};

Targets& TargetsOf(Animator& animator, const AnimatorController& controller) {
    auto* kept = static_cast<Targets*>(animator.playbackCache.get());
    if (!kept) {
        animator.playbackCache = std::make_unique<Targets>();
        kept = static_cast<Targets*>(animator.playbackCache.get());
    }
    if (!kept->Fresh(animator, controller)) kept->Renew(animator, controller);
    return *kept;
}

// A track on the animator's own object: its parts are asked for as the
// track writes (the object's own lookups are at hand; a kept list would
// only be further away).
TrackTarget OwnTarget(GameObject& object, const Track& track) {
    TrackTarget t;
    t.object = &object;
    t.constant = track.keys.size() == 1;
    if (track.property == Property::Sprite) {
        if (!(t.renderer = object.GetComponent<SpriteRenderer>())) t.image = object.GetComponent<Image>();
    } else if (track.property == Property::Color) {
        if (!(t.renderer = object.GetComponent<SpriteRenderer>())) t.graphic = object.GetComponent<Graphic>();
    }
    return t;
}

void SetSprite(const TrackTarget& target, const std::string& path) {
    if (auto* sr = target.renderer) {
        if (sr->sprite.path() != path) sr->sprite = AssetRef<Sprite>(path);
    } else if (auto* image = target.image) {
        if (image->sprite.path() != path) image->sprite = AssetRef<Sprite>(path);
    }
}

void SetColor(const TrackTarget& target, const Color& c) {
    if (auto* sr = target.renderer) sr->color = c;
    else if (auto* g = target.graphic) g->color = c;
}

// One state's tracks at a point of its clip, blended over what the state
// before it wrote when `weight` is below 1.
void ApplyState(Animator& animator, size_t layer, const AnimatorController& controller,
                const AnimatorController::State& state, double normalizedTime, float weight,
                const AnimatorController::State* from, double fromTime) {
    if (state.tracks.empty()) return;
    ClipPoint clip{state, normalizedTime};
    // Tracks on objects below the animator take their objects from the
    // kept list, made or checked on the first such track.
    Targets* kept = nullptr;
    TrackTarget* targets = nullptr;
    for (size_t i = 0; i < state.tracks.size(); ++i) {
        const Track& track = state.tracks[i];
        if (track.keys.empty()) continue;
        TrackTarget own;
        if (track.path.empty()) {
            own = OwnTarget(animator.gameObject(), track);
        } else if (!targets) {
            kept = &TargetsOf(animator, controller);
            targets = kept->For(layer, state);
        }
        TrackTarget& target = track.path.empty() ? own : targets[i];
        if (!target.object) continue;
        // The value the fading-out state has for the same object and
        // property, if it animates it.
        const Track* other = nullptr;
        if (from && weight < 1.0f)
            for (const Track& t : from->tracks)
                if (t.path == track.path && t.property == track.property && !t.keys.empty()) other = &t;
        const float otherClip = from ? from->ClipTime(fromTime) : 0.0f;
        auto blended = [&]() {
            const glm::vec4 v = target.Sample(track, clip);
            return other ? glm::mix(other->Sample(otherClip), v, weight) : v;
        };
        // Switches and pictures change half way through a fade.
        const bool useOther = other && weight < 0.5f;
        switch (track.property) {
        case Property::Sprite:
            SetSprite(target, useOther ? other->SampleSprite(otherClip) : target.SampleSprite(track, clip));
            break;
        case Property::Color: SetColor(target, blended()); break;
        // A held value is not written again: the transform (and whatever
        // watches it, the bodies of the physics layer) would only be told
        // of a change that is none.
        case Property::Scale: {
            const glm::vec4 v = blended();
            Transform& t = target.object->transform();
            if (!SameBits(t.localScale(), {v.x, v.y, v.z})) t.SetLocalScale({v.x, v.y, v.z});
            break;
        }
        case Property::Position: {
            const glm::vec4 v = blended();
            Transform& t = target.object->transform();
            if (!SameBits(t.localPosition(), {v.x, v.y, v.z})) t.SetLocalPosition({v.x, v.y, v.z});
            break;
        }
        case Property::Rotation: {
            const float z = blended().x;
            Transform& t = target.object->transform();
            if (!SameBits(t.localRotationZ(), z)) t.SetLocalRotationZ(z);
            break;
        }
        case Property::Active: {
            const float on = (useOther ? other->Sample(otherClip) : target.Sample(track, clip)).x;
            if (target.object->activeSelf() != (on >= 0.5f)) {
                target.object->SetActive(on >= 0.5f);
                // What woke or slept may have changed the tree (the rest of
                // the tracks look for their objects again then) or even the
                // controller (whose states this one no longer is). The list
                // is asked for again even when fresh: what woke may have
                // played this animator itself and renewed it.
                if (animator.controller() != &controller) return;
                if (kept) {
                    kept = &TargetsOf(animator, controller);
                    targets = kept->For(layer, state);
                }
            }
            break;
        }
        }
    }
}

} // namespace

void AnimationPlayback::Apply(Animator& animator) {
    if (!animator.controller()) return;
    for (int layer = 0; layer < animator.layerCount(); ++layer) {
        // (A switch of an earlier layer may have installed another.)
        const AnimatorController* controller = animator.controller();
        const Animator::LayerPlayback p = animator.PlaybackOf(layer);
        if (!p.current) continue;
        const size_t l = static_cast<size_t>(layer);
        if (p.next) {
            const float progress = Mathf::Clamp01(p.progress);
            // What only the old state animates fades out under the new one.
            ApplyState(animator, l, *controller, *p.current, p.time, 1.0f, nullptr, 0.0);
            ApplyState(animator, l, *controller, *p.next, p.nextTime, progress, p.current, p.time);
        } else {
            ApplyState(animator, l, *controller, *p.current, p.time, 1.0f, nullptr, 0.0);
        }
    }
}

void AnimationPlayback::Render() {
    // The world's behaviour list instead of a walk of every object: with
    // hundreds of cars the walk cost more than the tracks themselves.
    // Only the animators' places are visited, each read afresh (a behaviour
    // switched on by a track may add or remove others on the way). Until
    // the list's layout changes a place holds the animator found there or
    // nothing (a behaviour that goes leaves a hole; new ones come at the
    // end), so the animator kept with the place is known by its address.
    Runtime& rt = Runtime::Current();
    const auto& behaviours = rt.behaviours();
    if (_layout != rt.behavioursLayout()) {
        _layout = rt.behavioursLayout();
        _animators.clear();
        for (size_t i = 0; i < behaviours.size(); ++i)
            if (behaviours[i] && IsExactly<Animator>(behaviours[i]))
                _animators.push_back({i, static_cast<Animator*>(behaviours[i])});
    }
    const size_t count = behaviours.size();
    const size_t kept = _animators.size();
    for (size_t s = 0; s < kept; ++s) {
        const KeptAnimator k = _animators[s];
        if (k.slot >= count) break;
        if (behaviours[k.slot] != k.animator) continue;
        Animator* a = k.animator;
        if (a->enabled() && a->HasAwoken() && a->gameObject().activeInHierarchy() && !a->gameObject().IsDestroyPending())
            Apply(*a);
    }
}

} // namespace Engine

ENGINE_DEFAULT_SUBSYSTEM([](Engine::Runtime& rt) { rt.AddSubsystem(std::make_unique<Engine::AnimationPlayback>()); })

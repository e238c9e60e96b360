#include "engine/ui/AnimationPlayback.h"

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

void SetSprite(GameObject& target, const std::string& path) {
    if (auto* sr = target.GetComponent<SpriteRenderer>()) {
        if (sr->sprite.path() != path) sr->sprite = AssetRef<Sprite>(path);
    } else if (auto* image = target.GetComponent<Image>()) {
        if (image->sprite.path() != path) image->sprite = AssetRef<Sprite>(path);
    }
}

void SetColor(GameObject& target, const Color& c) {
    if (auto* sr = target.GetComponent<SpriteRenderer>()) sr->color = c;
    else if (auto* g = target.GetComponent<Graphic>()) g->color = c;
}

// One state's tracks at a point of its clip, blended over what the state
// before it wrote when `weight` is below 1.
void ApplyState(Animator& animator, const AnimatorController::State& state, double normalizedTime, float weight,
                const AnimatorController::State* from, double fromTime) {
    const float clip = state.ClipTime(normalizedTime);
    for (const Track& track : state.tracks) {
        if (track.keys.empty()) continue;
        GameObject* target = Target(animator, track.path);
        if (!target) continue;
        // The value the fading-out state has for the same object and
        // property, if it animates it.
        const Track* other = nullptr;
        if (from && weight < 1.0f)
            for (const Track& t : from->tracks)
                if (t.path == track.path && t.property == track.property && !t.keys.empty()) other = &t;
        const float otherClip = from ? from->ClipTime(fromTime) : 0.0f;
        auto blended = [&]() {
            const glm::vec4 v = track.Sample(clip);
            return other ? glm::mix(other->Sample(otherClip), v, weight) : v;
        };
        // Switches and pictures change half way through a fade.
        const bool useOther = other && weight < 0.5f;
        switch (track.property) {
        case Property::Sprite:
            SetSprite(*target, useOther ? other->SampleSprite(otherClip) : track.SampleSprite(clip));
            break;
        case Property::Color: SetColor(*target, blended()); break;
        case Property::Scale: {
            const glm::vec4 v = blended();
            target->transform().SetLocalScale({v.x, v.y, v.z});
            break;
        }
        case Property::Position: {
            const glm::vec4 v = blended();
            target->transform().SetLocalPosition({v.x, v.y, v.z});
            break;
        }
        case Property::Rotation: target->transform().SetLocalRotationZ(blended().x); break;
        case Property::Active: {
            const float on = (useOther ? other->Sample(otherClip) : track.Sample(clip)).x;
            if (target->activeSelf() != (on >= 0.5f)) target->SetActive(on >= 0.5f);
            break;
        }
        }
    }
}

} // namespace

void AnimationPlayback::Apply(Animator& animator) {
    if (!animator.runtimeAnimatorController()) return;
    for (int layer = 0; layer < animator.layerCount(); ++layer) {
        const AnimatorController::State* current = animator.GetCurrentState(layer);
        if (!current) continue;
        const double currentTime = animator.GetCurrentAnimatorStateInfo(layer).normalizedTime;
        const AnimatorController::State* next = animator.GetNextState(layer);
        if (next && animator.IsInTransition(layer)) {
            const double nextTime = animator.GetNextAnimatorStateInfo(layer).normalizedTime;
            const float progress = Mathf::Clamp01(animator.GetTransitionProgress(layer));
            // What only the old state animates fades out under the new one.
            ApplyState(animator, *current, currentTime, 1.0f, nullptr, 0.0);
            ApplyState(animator, *next, nextTime, progress, current, currentTime);
        } else {
            ApplyState(animator, *current, currentTime, 1.0f, nullptr, 0.0);
        }
    }
}

void AnimationPlayback::Render() {
    // The world's behaviour list instead of a walk of every object: with
    // hundreds of cars the walk cost more than the tracks themselves.
    // Only the animators' places are visited, each read afresh (a behaviour
    // switched on by a track may add or remove others on the way).
    Runtime& rt = Runtime::Current();
    const auto& behaviours = rt.behaviours();
    if (_layout != rt.behavioursLayout()) {
        _layout = rt.behavioursLayout();
        _animatorSlots.clear();
        for (size_t i = 0; i < behaviours.size(); ++i)
            if (behaviours[i] && IsExactly<Animator>(behaviours[i])) _animatorSlots.push_back(i);
    }
    const size_t count = behaviours.size();
    const size_t slots = _animatorSlots.size();
    for (size_t s = 0; s < slots; ++s) {
        const size_t i = _animatorSlots[s];
        if (i >= count) break;
        Behaviour* b = behaviours[i];
        if (!b || !IsExactly<Animator>(b)) continue;
        auto* a = static_cast<Animator*>(b);
        if (a->enabled() && a->HasAwoken() && a->gameObject().activeInHierarchy() && !a->gameObject().IsDestroyPending())
            Apply(*a);
    }
}

} // namespace Engine

ENGINE_DEFAULT_SUBSYSTEM([](Engine::Runtime& rt) { rt.AddSubsystem(std::make_unique<Engine::AnimationPlayback>()); })

#pragma once
// Runs an animation state machine (an AnimatorController) on an object: one
// current state per layer with its normalized time, the parameters that
// transitions test, and the switch from state to state.
//
// Each frame (in Update, by the frame's scaled time, or by real time in
// UnscaledTime mode, times `speed`) every layer moves its normalized time on
// by delta * state speed / state length, then, unless it is cross-fading,
// takes the first transition that qualifies: any-state transitions first,
// then the current state's own, in file order. A transition qualifies when
// all its conditions hold and, with an exit time, once the source's
// normalized time has reached it (for a looping state with an exit time
// below 1: from that point of every loop). One transition per layer per
// frame. Triggers stay set until a transition that tests them fires (which
// clears them) or ResetTrigger; a trigger no transition wants stays set.
//
// A disabled animator holds: its states, times and parameters wait as they
// are, and triggers set meanwhile take effect once it runs again. Switching
// the object off holds it too (nothing goes back to the default state).
//
// Play() jumps at once, so GetCurrentAnimatorStateInfo() tells the new
// state straight after the call.
//
// Names and ids: every name-taking call hashes the name with StringToHash,
// the same ids the game's constant tables hold.
//
// Scene data: { "type": "Engine::Animator",
//               "runtimeAnimatorController": "Animations/TrafficLight",
//               "speed": 1, "updateMode": "Normal" | "UnscaledTime" }

#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <limits>
#include <memory>
#include <set>
#include <string_view>
#include <vector>

#include "engine/anim/AnimatorController.h"
#include "engine/anim/AnimatorHash.h"
#include "engine/anim/AnimatorStateInfo.h"
#include "engine/core/Component.h"
#include "engine/platform/Resources.h"
#include "engine/serialize/Reflector.h"

namespace Engine {

class Animator final : public Behaviour {
public:
    enum class UpdateMode { Normal, UnscaledTime };

    // Multiplies every layer's time; below 0 counts as 0 (hold).
    float speed = 1.0f;
    UpdateMode updateMode = UpdateMode::Normal;

    static constexpr int32_t StringToHash(std::string_view name) { return Engine::StringToHash(name); }

    // The controller it runs (null when none, or when its asset is
    // missing or broken).
    std::shared_ptr<AnimatorController> runtimeAnimatorController() const;
    // The same controller, not shared (for readers every frame).
    const AnimatorController* controller() const {
        EnsureController();
        return _controller.get();
    }
    // Changes whenever another controller (or none) is installed, so what
    // is kept about the controller's states knows when it is stale.
    uint64_t controllerInstalls() const { return _installs; }

    // What a floor above keeps about this animator from frame to frame
    // (the playback keeps where its tracks' objects are); goes with it.
    struct Attachment {
        virtual ~Attachment() = default;
    };
    std::unique_ptr<Attachment> playbackCache;
    // Installs a controller. With `keepState`, each layer stays in the state
    // of the same name (matched layer by layer, by index) at the same
    // normalized time, and parameters of the same name and type keep their
    // values; states the new controller lacks go to its default state.
    // Without it (or when nothing ran before) everything starts afresh.
    void SetRuntimeAnimatorController(std::shared_ptr<AnimatorController> controller, bool keepState = true);
    void SetRuntimeAnimatorController(const AssetRef<AnimatorController>& controller, bool keepState = true);
    // Back to every layer's default state and the parameters' defaults.
    void Rebind();

    // Parameters. Unknown names and wrong kinds are warned about once per
    // parameter and otherwise ignored. GetBool also reads a trigger.
    void SetTrigger(std::string_view name);
    void SetTrigger(int32_t id);
    void ResetTrigger(std::string_view name);
    void ResetTrigger(int32_t id);
    void SetBool(std::string_view name, bool value);
    void SetBool(int32_t id, bool value);
    bool GetBool(std::string_view name) const;
    bool GetBool(int32_t id) const;
    void SetInteger(std::string_view name, int value);
    void SetInteger(int32_t id, int value);
    int GetInteger(std::string_view name) const;
    int GetInteger(int32_t id) const;
    void SetFloat(std::string_view name, float value);
    void SetFloat(int32_t id, float value);
    float GetFloat(std::string_view name) const;
    float GetFloat(int32_t id) const;
    bool HasParameter(std::string_view name) const { return HasParameter(StringToHash(name)); }
    bool HasParameter(int32_t id) const;

    // Jumps to a state (by name, or by its short-name or full-path hash).
    // layer -1 plays the first layer that has the state. normalizedTime
    // -infinity: a state already current keeps its time, another starts at
    // 0; any other value is the time to start from. A running cross-fade is
    // dropped. An unknown state or layer is warned about and changes nothing.
    static constexpr float kKeepTime = -std::numeric_limits<float>::infinity();
    void Play(std::string_view stateName, int layer = -1, float normalizedTime = kKeepTime);
    void Play(int32_t stateNameHash, int layer = -1, float normalizedTime = kKeepTime);

    AnimatorStateInfo GetCurrentAnimatorStateInfo(int layer) const;
    // The state being faded into; an empty info when not in transition.
    AnimatorStateInfo GetNextAnimatorStateInfo(int layer) const;
    bool IsInTransition(int layer) const;
    int layerCount() const;
    int GetLayerIndex(std::string_view layerName) const;

    // For the renderer: the definitions of the current and the next state
    // of a layer (null when none), and the cross-fade progress 0..1.
    const AnimatorController::State* GetCurrentState(int layer) const;
    const AnimatorController::State* GetNextState(int layer) const;
    float GetTransitionProgress(int layer) const;
    // All of the above for one layer at once (what drawing reads every
    // frame): the current state and its normalized time, the state being
    // faded into (null when none) with its time, and the fade's progress.
    // Times are as GetCurrentAnimatorStateInfo() tells them.
    struct LayerPlayback {
        const AnimatorController::State* current = nullptr;
        float time = 0.0f;
        const AnimatorController::State* next = nullptr;
        float nextTime = 0.0f;
        float progress = 0.0f;
    };
    LayerPlayback PlaybackOf(int layer) const;

    // Moves the state machine on by `deltaTime` seconds (before `speed`);
    // the frame loop calls it from Update with the frame's time.
    void Advance(float deltaTime);

    void Awake() override;
    void Update() override;
    void Reflect(Reflector& r) override;

private:
    struct LayerState {
        int state = -1;
        double time = 0.0;
        int next = -1;
        double nextTime = 0.0;
        float fadeElapsed = 0.0f;
        float fadeDuration = 0.0f;
        // The state in which, at parameter version `heldValues`, none of
        // the transitions that wait on parameters alone could fire: while
        // neither changes they still cannot, and only the transitions with
        // an exit time are tested (-1: test them all).
        int heldState = -1;
        uint64_t heldValues = 0;
        // Whether that state has a transition with an exit time.
        bool heldTimed = true;
    };
    struct Value {
        float f = 0.0f;
        int i = 0;
        bool b = false;
    };

    using Kinds = std::initializer_list<AnimatorController::ParameterType>;

    // Loads the controller named in the scene data on first need; const
    // readers may trigger it too.
    void EnsureController() const {
        if (!_controller && !_assetTried) LoadControllerAsset();
    }
    void LoadControllerAsset() const;
    // A parameter's value was written (set, reset, or cleared by a
    // transition): transitions that wait on parameters are tested again.
    void ValuesChanged() { ++_valuesVersion; }
    void Install(std::shared_ptr<AnimatorController> controller, bool keepState);
    void ResetLayers();
    void ResetParameters();
    // The value slot of a parameter of one of the given kinds, or null
    // (with a warning once) for an unknown id or another kind. `name` is
    // for the warning ("" when only the id is known).
    Value* Slot(int32_t id, std::string_view name, Kinds kinds, const char* call) const;
    void PlayState(int32_t hash, std::string_view name, int layer, float normalizedTime);
    bool Qualifies(const AnimatorController::Transition& t, const AnimatorController::State& source, double before,
                   double now) const;
    void Fire(LayerState& layer, const AnimatorController::Transition& t);
    AnimatorStateInfo InfoOf(int layer, int state, double time) const;
    bool ValidLayer(int layer) const {
        return _controller && layer >= 0 && static_cast<size_t>(layer) < _layers.size();
    }
    void WarnOnce(int64_t key, const std::string& message) const;

    AssetRef<AnimatorController> _controllerAsset;
    std::shared_ptr<AnimatorController> _controller;
    uint64_t _installs = 0;
    bool _assetTried = false;
    std::vector<LayerState> _layers;
    mutable std::vector<Value> _values;
    uint64_t _valuesVersion = 0;
    mutable std::set<int64_t> _warned;
};

// What drawing asks of every animator every frame, at hand for the caller.
inline int Animator::layerCount() const {
    EnsureController();
    return static_cast<int>(_layers.size());
}

inline Animator::LayerPlayback Animator::PlaybackOf(int layer) const {
    EnsureController();
    LayerPlayback p;
    if (!ValidLayer(layer)) return p;
    const LayerState& l = _layers[static_cast<size_t>(layer)];
    const auto& states = _controller->layers()[static_cast<size_t>(layer)].states;
    if (l.state >= 0) {
        p.current = &states[static_cast<size_t>(l.state)];
        p.time = static_cast<float>(l.time);
    }
    if (l.next >= 0) {
        p.next = &states[static_cast<size_t>(l.next)];
        p.nextTime = static_cast<float>(l.nextTime);
        p.progress = l.fadeDuration <= 0.0f ? 0.0f : Mathf::Clamp01(l.fadeElapsed / l.fadeDuration);
    }
    return p;
}

} // namespace Engine

ENGINE_ENUM_NAMES(Engine::Animator::UpdateMode, {"Normal", Engine::Animator::UpdateMode::Normal},
                  {"UnscaledTime", Engine::Animator::UpdateMode::UnscaledTime})

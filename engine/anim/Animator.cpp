/*
 * Runs the state machine by keeping, for each layer of the installed controller, an index into
 * that layer's states and a normalized time, and for each parameter a value slot at the same index
 * as its definition. Public calls first go through EnsureController, so a controller named in
 * scene data is loaded on first need, and Install then rebuilds both lists to fit it. Setters
 * write through Slot and raise a version number; Advance moves the times, tests transitions with
 * Qualifies and applies the chosen one with Fire. That version number lets Advance skip
 * transitions already known to fail.
 */
#include "engine/anim/Animator.h"

#include <algorithm>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/TypeRegistry.h"

namespace Engine {
namespace {

using Type = AnimatorController::ParameterType;
using Mode = AnimatorController::ConditionMode;

// Slack for float sums of frame times against exit times and fade lengths.
constexpr double kTimeSlack = 1e-6;

// Keys of the warn-once set: which kind of warning, and for what id.
enum WarnKind : int64_t { kParameter = 1, kParameterKind = 2, kState = 3, kNoController = 4 };
// The kind fills the upper 32 bits and the id the lower ones. Hashes may be negative, so the id
// goes through uint32_t first; sign extension would otherwise overwrite the kind. Kind 2 with id
// -1 gives 0x00000002FFFFFFFF.
int64_t WarnKey(WarnKind kind, int32_t id) { return (kind << 32) | static_cast<uint32_t>(id); }

const char* KindName(Type t) {
    switch (t) {
    case Type::Float: return "Float";
    case Type::Int: return "Int";
    case Type::Bool: return "Bool";
    case Type::Trigger: return "Trigger";
    }
    return "?";
}

// Prefers the name and falls back to the number, since callers that pass only a hash have no name
// to show.
std::string Describe(const char* what, int32_t id, std::string_view name) {
    if (!name.empty()) return std::string(what) + " '" + std::string(name) + "'";
    return std::string(what) + " with id " + std::to_string(id);
}

} // namespace

std::shared_ptr<AnimatorController> Animator::runtimeAnimatorController() const {
    EnsureController();
    return _controller;
}

// Const because plain getters can trigger the load; the const_cast lets it install what it finds.
// Nothing ran before, so there is no state to keep.
void Animator::LoadControllerAsset() const {
    if (_controller || _assetTried) return;
    auto* self = const_cast<Animator*>(this);
    // Set before the load is attempted, so a missing asset is looked up once and not again on
    // every later call.
    self->_assetTried = true;
    if (_controllerAsset.empty()) return;
    if (auto c = _controllerAsset.shared()) self->Install(std::move(c), false);
}

void Animator::SetRuntimeAnimatorController(std::shared_ptr<AnimatorController> controller, bool keepState) {
    // Brings in the scene's own controller first, so that keepState has its states and values to
    // carry over even if nothing has used this animator yet.
    EnsureController();
    Install(std::move(controller), keepState);
}

void Animator::SetRuntimeAnimatorController(const AssetRef<AnimatorController>& controller, bool keepState) {
    EnsureController();
    Install(controller.shared(), keepState);
    // Keep the path even when the asset is missing, so a copy of this
    // object names the same controller.
    if (!controller.path().empty()) _controllerAsset = AssetRef<AnimatorController>(controller.path());
}

// Works in a fixed order: note the old states and values by hash and id, swap the controller,
// reset everything to the new defaults, then put back what still matches. Indices cannot be
// carried over, because the new controller may order its states and parameters differently.
void Animator::Install(std::shared_ptr<AnimatorController> controller, bool keepState) {
    struct KeptState {
        int32_t hash = 0;
        double time = 0.0;
    };
    struct KeptValue {
        int32_t id;
        Type type;
        Value value;
    };
    std::vector<KeptState> keptStates;
    std::vector<KeptValue> keptValues;
    if (keepState && _controller) {
        const auto& layers = _controller->layers();
        for (size_t i = 0; i < _layers.size() && i < layers.size(); ++i) {
            const LayerState& l = _layers[i];
            // An empty entry for a layer without a state keeps the list aligned with the layer
            // indices; its hash 0 is skipped when restoring.
            if (l.state < 0) keptStates.push_back({});
            else keptStates.push_back({layers[i].states[static_cast<size_t>(l.state)].shortNameHash, l.time});
        }
        const auto& params = _controller->parameters();
        for (size_t i = 0; i < params.size() && i < _values.size(); ++i)
            keptValues.push_back({params[i].id, params[i].type, _values[i]});
    }

    _controller = std::move(controller);
    // Tells holders of data derived from the old controller's states that it is stale.
    ++_installs;
    // Makes an explicitly installed null stick: EnsureController would otherwise go on to load the
    // scene's asset.
    _assetTried = true;
    if (!_controller) _controllerAsset = AssetRef<AnimatorController>();
    else if (!_controller->resourcePath().empty())
        _controllerAsset = AssetRef<AnimatorController>(_controller->resourcePath());
    else _controllerAsset = AssetRef<AnimatorController>(_controller);
    // Ids that were unknown to the old controller may exist in the new one, and those still
    // missing deserve a fresh warning.
    _warned.clear();
    ResetLayers();
    ResetParameters();
    if (!_controller) return;

    const auto& layers = _controller->layers();
    // Only the current state and its time come back. A cross-fade that was running is dropped,
    // since ResetLayers left `next` at -1.
    for (size_t i = 0; i < keptStates.size() && i < layers.size(); ++i) {
        if (keptStates[i].hash == 0) continue;
        const int s = layers[i].FindState(keptStates[i].hash);
        if (s < 0) continue;
        _layers[i].state = s;
        _layers[i].time = keptStates[i].time;
    }
    const auto& params = _controller->parameters();
    for (const auto& kept : keptValues) {
        const int p = _controller->FindParameter(kept.id);
        // A parameter that kept its id but changed type stays at the new default, because the old
        // value sits in another field of Value.
        if (p >= 0 && params[static_cast<size_t>(p)].type == kept.type) _values[static_cast<size_t>(p)] = kept.value;
    }
}

void Animator::ResetLayers() {
    _layers.clear();
    if (!_controller) return;
    for (const auto& layer : _controller->layers()) {
        LayerState l;
        // A layer without states keeps -1, which Advance skips. Otherwise an out-of-range default
        // is pulled to the nearest state: 5 with three states becomes 2. The empty check must come
        // first, as clamp needs its upper bound not to be below the lower.
        if (!layer.states.empty()) l.state = std::clamp(layer.defaultState, 0, static_cast<int>(layer.states.size()) - 1);
        _layers.push_back(l);
    }
}

// Keeps _values parallel to the controller's parameters, one slot each in the same order, which
// Slot and Qualifies rely on when they index both with one number.
void Animator::ResetParameters() {
    _values.clear();
    ValuesChanged();
    if (!_controller) return;
    for (const auto& p : _controller->parameters()) {
        Value v;
        v.f = p.defaultFloat;
        v.i = p.defaultInt;
        // Only a Bool takes its default from the controller; a trigger starts unset.
        v.b = p.type == Type::Bool && p.defaultBool;
        _values.push_back(v);
    }
}

// Keeps the same controller, so the install count does not change and warnings already given are
// not repeated.
void Animator::Rebind() {
    EnsureController();
    ResetLayers();
    ResetParameters();
}

void Animator::WarnOnce(int64_t key, const std::string& message) const {
    // insert reports false in `second` when the key was already there, which means the message has
    // been logged.
    if (!_warned.insert(key).second) return;
    Log::Warning("Animator on '" + gameObject().Path() + "': " + message);
}

// The one way in for all parameter getters and setters. The pointer leads into _values, so it
// holds only until the parameters are reset or another controller is installed. Whoever writes
// through it must call ValuesChanged afterwards.
Animator::Value* Animator::Slot(int32_t id, std::string_view name, Kinds kinds, const char* call) const {
    EnsureController();
    if (!_controller) {
        WarnOnce(WarnKey(kNoController, 0), std::string(call) + " without an animator controller.");
        return nullptr;
    }
    const int p = _controller->FindParameter(id);
    if (p < 0 || static_cast<size_t>(p) >= _values.size()) {
        WarnOnce(WarnKey(kParameter, id), Describe("parameter", id, name) + " does not exist.");
        return nullptr;
    }
    const Type type = _controller->parameters()[static_cast<size_t>(p)].type;
    if (std::find(kinds.begin(), kinds.end(), type) == kinds.end()) {
        WarnOnce(WarnKey(kParameterKind, id),
                 std::string(call) + " on " + Describe("parameter", id, name) + ", which is a " + KindName(type) + ".");
        return nullptr;
    }
    return &_values[static_cast<size_t>(p)];
}

void Animator::SetTrigger(std::string_view name) {
    if (Value* v = Slot(StringToHash(name), name, {Type::Trigger}, "SetTrigger")) {
        v->b = true;
        // Without this, a layer that has settled in its state would not test its parameter-only
        // transitions again and would miss the trigger.
        ValuesChanged();
    }
}
void Animator::SetTrigger(int32_t id) {
    if (Value* v = Slot(id, "", {Type::Trigger}, "SetTrigger")) {
        v->b = true;
        ValuesChanged();
    }
}
void Animator::ResetTrigger(std::string_view name) {
    if (Value* v = Slot(StringToHash(name), name, {Type::Trigger}, "ResetTrigger")) {
        v->b = false;
        ValuesChanged();
    }
}
void Animator::ResetTrigger(int32_t id) {
    if (Value* v = Slot(id, "", {Type::Trigger}, "ResetTrigger")) {
        v->b = false;
        ValuesChanged();
    }
}
void Animator::SetBool(std::string_view name, bool value) {
    if (Value* v = Slot(StringToHash(name), name, {Type::Bool}, "SetBool")) {
        v->b = value;
        ValuesChanged();
    }
}
void Animator::SetBool(int32_t id, bool value) {
    if (Value* v = Slot(id, "", {Type::Bool}, "SetBool")) {
        v->b = value;
        ValuesChanged();
    }
}
bool Animator::GetBool(std::string_view name) const {
    // For a trigger this tells whether it is still pending, and reading does not clear it.
    const Value* v = Slot(StringToHash(name), name, {Type::Bool, Type::Trigger}, "GetBool");
    return v && v->b;
}
bool Animator::GetBool(int32_t id) const {
    const Value* v = Slot(id, "", {Type::Bool, Type::Trigger}, "GetBool");
    return v && v->b;
}
void Animator::SetInteger(std::string_view name, int value) {
    if (Value* v = Slot(StringToHash(name), name, {Type::Int}, "SetInteger")) {
        v->i = value;
        ValuesChanged();
    }
}
void Animator::SetInteger(int32_t id, int value) {
    if (Value* v = Slot(id, "", {Type::Int}, "SetInteger")) {
        v->i = value;
        ValuesChanged();
    }
}
int Animator::GetInteger(std::string_view name) const {
    const Value* v = Slot(StringToHash(name), name, {Type::Int}, "GetInteger");
    // An unknown parameter, a wrong kind or a missing controller all read as 0, after Slot's
    // warning.
    return v ? v->i : 0;
}
int Animator::GetInteger(int32_t id) const {
    const Value* v = Slot(id, "", {Type::Int}, "GetInteger");
    return v ? v->i : 0;
}
void Animator::SetFloat(std::string_view name, float value) {
    if (Value* v = Slot(StringToHash(name), name, {Type::Float}, "SetFloat")) {
        v->f = value;
        ValuesChanged();
    }
}
void Animator::SetFloat(int32_t id, float value) {
    if (Value* v = Slot(id, "", {Type::Float}, "SetFloat")) {
        v->f = value;
        ValuesChanged();
    }
}
float Animator::GetFloat(std::string_view name) const {
    const Value* v = Slot(StringToHash(name), name, {Type::Float}, "GetFloat");
    return v ? v->f : 0.0f;
}
float Animator::GetFloat(int32_t id) const {
    const Value* v = Slot(id, "", {Type::Float}, "GetFloat");
    return v ? v->f : 0.0f;
}

// Asks the controller directly and not through Slot, so probing for an optional parameter logs
// nothing.
bool Animator::HasParameter(int32_t id) const {
    EnsureController();
    return _controller && _controller->FindParameter(id) >= 0;
}

void Animator::Play(std::string_view stateName, int layer, float normalizedTime) {
    PlayState(StringToHash(stateName), stateName, layer, normalizedTime);
}

void Animator::Play(int32_t stateNameHash, int layer, float normalizedTime) {
    PlayState(stateNameHash, "", layer, normalizedTime);
}

// Resolves hash and layer to indices first and changes the layer only once both are found, so a
// failed call leaves the running state as it was.
void Animator::PlayState(int32_t hash, std::string_view name, int layer, float normalizedTime) {
    EnsureController();
    if (!_controller) {
        WarnOnce(WarnKey(kNoController, 0), "Play without an animator controller.");
        return;
    }
    const auto& layers = _controller->layers();
    int li = -1;
    int si = -1;
    // The search ends at the first layer that knows the hash; `li` is set in the same step, so it
    // is valid whenever `si` is.
    if (layer == -1) {
        for (size_t i = 0; i < layers.size() && si < 0; ++i)
            if ((si = layers[i].FindState(hash)) >= 0) li = static_cast<int>(i);
    } else if (ValidLayer(layer)) {
        li = layer;
        si = layers[static_cast<size_t>(layer)].FindState(hash);
    } else {
        // Logged on every such call, unlike the unknown-state warning below.
        Log::Warning("Animator on '" + gameObject().Path() + "': Play on layer " + std::to_string(layer) +
                     ", which the controller does not have.");
        return;
    }
    if (si < 0) {
        WarnOnce(WarnKey(kState, hash), "no " + Describe("state", hash, name) + " to play.");
        return;
    }
    LayerState& l = _layers[static_cast<size_t>(li)];
    l.next = -1;
    if (std::isinf(normalizedTime) && normalizedTime < 0.0f) {
        // Compares with the old state, so it has to run before `l.state` is overwritten at the
        // end.
        if (l.state != si) l.time = 0.0;
    } else {
        // NaN and +infinity start at 0, and so do negative times: -0.5 becomes 0. Times above 1
        // are kept, so 1.25 starts a quarter into the second pass.
        l.time = std::isfinite(normalizedTime) ? std::max(0.0f, normalizedTime) : 0.0f;
    }
    l.state = si;
}


AnimatorStateInfo Animator::InfoOf(int layer, int state, double time) const {
    AnimatorStateInfo info;
    // A state of -1 yields a default info, which is how GetNextAnimatorStateInfo answers when no
    // fade is running.
    if (!ValidLayer(layer) || state < 0) return info;
    const auto& s = _controller->layers()[static_cast<size_t>(layer)].states[static_cast<size_t>(state)];
    info.shortNameHash = s.shortNameHash;
    info.fullPathHash = s.fullPathHash;
    info.tagHash = s.tagHash;
    info.normalizedTime = static_cast<float>(time);
    info.length = s.length;
    info.speed = s.speed;
    info.speedMultiplier = speed;
    info.loop = s.loop;
    return info;
}

AnimatorStateInfo Animator::GetCurrentAnimatorStateInfo(int layer) const {
    EnsureController();
    if (!ValidLayer(layer)) return {};
    const LayerState& l = _layers[static_cast<size_t>(layer)];
    return InfoOf(layer, l.state, l.time);
}

AnimatorStateInfo Animator::GetNextAnimatorStateInfo(int layer) const {
    EnsureController();
    if (!ValidLayer(layer)) return {};
    const LayerState& l = _layers[static_cast<size_t>(layer)];
    return InfoOf(layer, l.next, l.nextTime);
}

bool Animator::IsInTransition(int layer) const {
    EnsureController();
    return ValidLayer(layer) && _layers[static_cast<size_t>(layer)].next >= 0;
}


int Animator::GetLayerIndex(std::string_view layerName) const {
    EnsureController();
    return _controller ? _controller->FindLayer(layerName) : -1;
}

// Points into the controller's own state list. A caller that keeps the pointer between frames
// should compare controllerInstalls() before using it again.
const AnimatorController::State* Animator::GetCurrentState(int layer) const {
    EnsureController();
    if (!ValidLayer(layer)) return nullptr;
    const int s = _layers[static_cast<size_t>(layer)].state;
    return s < 0 ? nullptr : &_controller->layers()[static_cast<size_t>(layer)].states[static_cast<size_t>(s)];
}

const AnimatorController::State* Animator::GetNextState(int layer) const {
    EnsureController();
    if (!ValidLayer(layer)) return nullptr;
    const int s = _layers[static_cast<size_t>(layer)].next;
    return s < 0 ? nullptr : &_controller->layers()[static_cast<size_t>(layer)].states[static_cast<size_t>(s)];
}

float Animator::GetTransitionProgress(int layer) const {
    EnsureController();
    if (!ValidLayer(layer)) return 0.0f;
    const LayerState& l = _layers[static_cast<size_t>(layer)];
    if (l.next < 0 || l.fadeDuration <= 0.0f) return 0.0f;
    // Both values are in seconds after `speed`: 0.1 elapsed of a 0.25 fade gives 0.4.
    return Mathf::Clamp01(l.fadeElapsed / l.fadeDuration);
}


// `before` and `now` are the source's normalized times on either side of this frame's step. The
// exit time is checked first, then the conditions, all of which must hold; a transition with
// neither qualifies at once.
bool Animator::Qualifies(const AnimatorController::Transition& t, const AnimatorController::State& source,
                         double before, double now) const {
    if (t.hasExitTime) {
        const double e = t.exitTime;
        bool reached;
        // With an exit time of 0.75, a step from 2.5 to 2.8 reaches it, as 0.8 >= 0.75. A step
        // from 0.6 to 1.1 does too: the fraction is only 0.1, but the whole part went from 0 to 1.
        if (source.loop && e < 1.0) {
            // Every loop passes the exit point once; a frame that wraps
            // into the next loop has passed it too.
            reached = std::floor(now) > std::floor(before) || now - std::floor(now) + kTimeSlack >= e;
        } else {
            // Measured from the start of the state, not per loop: an exit time of 2 on a looping
            // state waits for two full passes.
            reached = now + kTimeSlack >= e;
        }
        if (!reached) return false;
    }
    const auto& params = _controller->parameters();
    for (const auto& c : t.conditions) {
        // Must be a valid index into the controller's parameters; it is used unchecked here and in
        // Fire.
        const size_t p = static_cast<size_t>(c.parameter);
        const Value& v = _values[p];
        const bool isInt = params[p].type == Type::Int;
        bool holds = false;
        switch (c.mode) {
        case Mode::If: holds = v.b; break;
        case Mode::IfNot: holds = !v.b; break;
        case Mode::Greater: holds = isInt ? v.i > c.threshold : v.f > c.threshold; break;
        case Mode::Less: holds = isInt ? v.i < c.threshold : v.f < c.threshold; break;
        // The threshold is cut to a whole number before comparing with the int slot, while Greater
        // and Less use it as it is: an int of 2 is greater than 1.5.
        case Mode::Equals: holds = v.i == static_cast<int>(c.threshold); break;
        case Mode::NotEqual: holds = v.i != static_cast<int>(c.threshold); break;
        }
        if (!holds) return false;
    }
    return true;
}

// Clears the tested triggers at once, so layers that come later in the same Advance no longer see
// them. The version change also makes those layers test conditions that now hold because a trigger
// is unset.
void Animator::Fire(LayerState& layer, const AnimatorController::Transition& t) {
    const auto& params = _controller->parameters();
    for (const auto& c : t.conditions)
        if (params[static_cast<size_t>(c.parameter)].type == Type::Trigger) {
            _values[static_cast<size_t>(c.parameter)].b = false;
            ValuesChanged();
        }
    // Without a duration the destination becomes current right away. With one, the source stays
    // the current state until Advance sees the fade finish.
    if (t.duration <= 0.0f) {
        layer.state = t.destination;
        layer.time = t.offset;
        layer.next = -1;
    } else {
        layer.next = t.destination;
        layer.nextTime = t.offset;
        layer.fadeElapsed = 0.0f;
        layer.fadeDuration = t.duration;
    }
}

void Animator::Advance(float deltaTime) {
    EnsureController();
    if (!_controller) return;
    // A speed of 0 or less makes this 0, which still passes the check below: times stand still,
    // but transitions are tested and can fire.
    const double dt = static_cast<double>(deltaTime) * std::max(0.0f, speed);
    if (!std::isfinite(dt) || dt < 0.0) return;
    const auto& layers = _controller->layers();
    for (size_t li = 0; li < _layers.size() && li < layers.size(); ++li) {
        LayerState& l = _layers[li];
        if (l.state < 0) continue;
        const auto& layer = layers[li];
        const auto& source = layer.states[static_cast<size_t>(l.state)];
        const double before = l.time;
        // Turns seconds into passes of the state: 0.1 s at state speed 2 over a length of 0.5 s
        // adds 0.4. The length must not be 0.
        l.time += dt * source.speed / source.length;
        if (l.next >= 0) {
            // No new transition while a cross-fade runs; triggers wait.
            const auto& target = layer.states[static_cast<size_t>(l.next)];
            l.nextTime += dt * target.speed / target.length;
            l.fadeElapsed += static_cast<float>(dt);
            // The slack lets a fade end on the intended frame when its summed steps fall a hair
            // short of the duration.
            if (l.fadeElapsed + kTimeSlack >= l.fadeDuration) {
                l.state = l.next;
                // Carries on from the time the target reached during the fade, so its playback
                // does not jump.
                l.time = l.nextTime;
                l.next = -1;
            }
            // Also skips testing on the frame where the fade ends; the new state's transitions get
            // their first chance on the next Advance.
            continue;
        }
        // Transitions without an exit time depend on the parameters alone:
        // when none of them could fire in this state at these values, none
        // can now, and the first one to qualify is among the others.
        // A held state without any transition that waits on an exit time
        // has nothing to test at all.
        const bool held = l.heldState == l.state && l.heldValues == _valuesVersion;
        if (held && !l.heldTimed) continue;
        const AnimatorController::Transition* fired = nullptr;
        bool timed = false;
        for (const auto& t : layer.anyStateTransitions) {
            // Skipped before `timed` is updated, as it cannot fire from this state whatever its
            // exit time.
            if (!t.canTransitionToSelf && t.destination == l.state) continue;
            // Counted before the skip below, so the flag stays right on frames where only timed
            // transitions are tested.
            timed = timed || t.hasExitTime;
            if (held && !t.hasExitTime) continue;
            if (Qualifies(t, source, before, l.time)) {
                fired = &t;
                break;
            }
        }
        // The state's own transitions get a turn only when no any-state one fired, so at most one
        // fires per layer and call.
        if (!fired)
            for (const auto& t : source.transitions) {
                timed = timed || t.hasExitTime;
                if (held && !t.hasExitTime) continue;
                if (Qualifies(t, source, before, l.time)) {
                    fired = &t;
                    break;
                }
            }
        if (fired) {
            Fire(l, *fired);
            // Forces a full test next time, because the loops stopped early and the state may have
            // changed.
            l.heldState = -1;
        } else {
            // Reaching here means each transition was tested and failed, or was already known to
            // fail at these values. A later Play or setter makes the state or the version differ,
            // which ends the hold.
            l.heldState = l.state;
            l.heldValues = _valuesVersion;
            l.heldTimed = timed;
        }
    }
}

// Loads the controller up front, so the first frame that uses it does not have to.
void Animator::Awake() { EnsureController(); }

void Animator::Update() {
    Advance(updateMode == UpdateMode::UnscaledTime ? Time::unscaledDeltaTime() : Time::deltaTime());
}

void Animator::Reflect(Reflector& r) {
    r.Field("runtimeAnimatorController", _controllerAsset);
    r.Field("speed", speed);
    r.Field("updateMode", updateMode);
    if (r.loading()) {
        // A new controller path: loaded afresh on first need.
        _controller.reset();
        ++_installs;
        _assetTried = false;
        _layers.clear();
        _values.clear();
    }
}

} // namespace Engine

ENGINE_REGISTER_TYPE(Engine::Animator, "Engine::Animator")

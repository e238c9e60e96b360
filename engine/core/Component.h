#pragma once
// Components live on game objects. Behaviour adds the enabled switch and the
// lifecycle calls the frame loop makes:
//
//   Awake       once, when the object is first active (at creation if it is)
//   OnEnable    each time the behaviour becomes active and enabled
//   Start       once, before the behaviour's first FixedUpdate/Update
//   FixedUpdate every fixed step;  Update, LateUpdate every frame
//   OnDisable   when the behaviour or its object (or a parent) is switched off
//   OnDestroy   when destroyed, if it was ever awake
//
// Physics messages (trigger enter/exit, collision enter) reach behaviours
// even while they are disabled, as the traffic code relies on.

#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/core/Object.h"

namespace Engine {

class GameObject;
class Transform;
class Reflector;
class Collider2D;
struct Collision2D;
class Routine;
class Coroutine;
struct RoutineState;

class Component : public Object {
public:
    ~Component() override;

    GameObject& gameObject() const { return *_gameObject; }
    // False only between the component's making and its attachment.
    bool attached() const { return _gameObject != nullptr; }
    Transform& transform() const { return *_ownTransform; }
    const std::string& tag() const;
    bool CompareTag(std::string_view tag) const;

    template <class T> T* GetComponent() const;
    template <class T> std::vector<T*> GetComponents() const;
    template <class T> T* GetComponentInParent(bool includeInactive = false) const;
    template <class T> T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T> std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;

    // The fields a designer sets, declared once for loading, saving,
    // validating and cloning.
    virtual void Reflect(Reflector&) {}

    // Registered name of the concrete type ("Korvane::Cars"), or "" for
    // types that were never registered.
    std::string_view TypeName() const;

    // Engine-side notice that the owning object became active or inactive in
    // the hierarchy (colliders, renderers). Plain components only; behaviours
    // get OnEnable/OnDisable.
    virtual void OnHierarchyActiveChanged(bool) {}
    // Engine-side notice that the owning object moved to another layer.
    virtual void OnLayerChanged() {}

private:
    friend class GameObject;
    friend class Runtime;
    GameObject* _gameObject = nullptr;
    Transform* _ownTransform = nullptr; // the object's, kept at hand
};

class Behaviour : public Component {
public:
    ~Behaviour() override;

    bool enabled() const { return _enabled; }
    void SetEnabled(bool value);
    // Active in the hierarchy and enabled.
    bool isActiveAndEnabled() const;

    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void FixedUpdate() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnApplicationPause(bool) {}
    virtual void OnApplicationQuit() {}
    virtual void OnTriggerEnter2D(Collider2D&) {}
    virtual void OnTriggerExit2D(Collider2D&) {}
    virtual void OnCollisionEnter2D(const Collision2D&) {}

    // Runs the routine up to its first wait, then from the frame loop. It
    // stops when this object is deactivated or this behaviour destroyed
    // (disabling the behaviour alone does not stop it). Starting on an
    // inactive object logs an error and returns an empty handle.
    Coroutine StartCoroutine(Routine routine);
    void StopCoroutine(const Coroutine& routine);
    void StopAllCoroutines();

    bool HasAwoken() const { return _awoken; }
    bool HasStarted() const { return _started; }

    // Which of FixedUpdate, Update and LateUpdate the behaviour's type has
    // its own of: the frame loop calls only those. Set where the concrete
    // type is known (AddComponent<T>, the type registry's factories) before
    // the behaviour joins its object; a behaviour made elsewhere gets all.
    enum FrameCall : uint8_t { CallsFixedUpdate = 1, CallsUpdate = 2, CallsLateUpdate = 4, CallsAll = 7 };
    uint8_t frameCalls() const { return _frameCalls; }
    void SetFrameCalls(uint8_t calls) {
        if (!_registered) _frameCalls = calls;
    }

private:
    friend class GameObject;
    friend class Runtime;
    uint8_t _frameCalls = CallsAll;
    bool _enabled = true;
    bool _awoken = false;
    bool _started = false;
    bool _enableDelivered = false; // OnEnable sent without a matching OnDisable
    bool _registered = false;
    std::vector<std::weak_ptr<RoutineState>> _routines;
    // The list is swept of ended routines when it grows past this, then the
    // mark doubles from what is left: starting a routine stays constant time
    // on average however many the behaviour runs (the helper host runs one
    // per waiting car).
    size_t _routinesSweepAt = 16;
};

// The frame calls type T has its own of (see Behaviour::frameCalls). A
// call T cannot be asked about from here (private, overloaded) counts as
// its own.
template <class T>
constexpr uint8_t FrameCallsOf() {
    uint8_t calls = 0;
    if constexpr (requires { &T::FixedUpdate; }) {
        if constexpr (!std::is_same_v<decltype(&T::FixedUpdate), void (Behaviour::*)()>) calls |= Behaviour::CallsFixedUpdate;
    } else {
        calls |= Behaviour::CallsFixedUpdate;
    }
    if constexpr (requires { &T::Update; }) {
        if constexpr (!std::is_same_v<decltype(&T::Update), void (Behaviour::*)()>) calls |= Behaviour::CallsUpdate;
    } else {
        calls |= Behaviour::CallsUpdate;
    }
    if constexpr (requires { &T::LateUpdate; }) {
        if constexpr (!std::is_same_v<decltype(&T::LateUpdate), void (Behaviour::*)()>) calls |= Behaviour::CallsLateUpdate;
    } else {
        calls |= Behaviour::CallsLateUpdate;
    }
    return calls;
}

} // namespace Engine

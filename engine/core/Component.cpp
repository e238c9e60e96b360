/*
 * Ties a component to its game object, and a behaviour to the runtime, the enable callbacks and
 * its coroutines. OnEnable and OnDisable go out in pairs: _enableDelivered records that the first
 * was sent, and GameObject uses the same flag when a tree changes state. Coroutines run in the
 * runtime's scheduler; a behaviour keeps weak references to them, enough to stop them without
 * keeping them alive.
 */
#include "engine/core/Component.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Routine.h"
#include "engine/core/Runtime.h"
#include "engine/core/TypeRegistry.h"

namespace Engine {

Component::~Component() = default;

const std::string& Component::tag() const { return _gameObject->tag(); }
bool Component::CompareTag(std::string_view tag) const { return _gameObject->CompareTag(tag); }
std::string_view Component::TypeName() const { return TypeRegistry::Instance().NameOf(typeid(*this)); }

Behaviour::~Behaviour() {
    StopAllCoroutines();
    if (_registered && Runtime::HasCurrent()) Runtime::Current().Unregister(*this);
}

bool Behaviour::isActiveAndEnabled() const {
    // A behaviour or object marked for destruction gets no further calls in
    // the frame it was destroyed.
    return _enabled && gameObject().activeInHierarchy() && !IsDestroyPending() && !gameObject().IsDestroyPending();
}

void Behaviour::SetEnabled(bool value) {
    if (_enabled == value) return;
    _enabled = value;
    // On an inactive object, or before Awake, the switch alone changes;
    // GameObject::DeliverActivate reads it later and sends OnEnable then.
    if (!gameObject().activeInHierarchy() || !_awoken) return;
    if (value && !_enableDelivered) {
        _enableDelivered = true;
        Runtime::Guard("OnEnable", *this, [this] { OnEnable(); });
        if (!_started) Runtime::Current().QueueStart(*this);
    } else if (!value && _enableDelivered) {
        _enableDelivered = false;
        Runtime::Guard("OnDisable", *this, [this] { OnDisable(); });
    }
}

Coroutine Behaviour::StartCoroutine(Routine routine) {
    if (!gameObject().activeInHierarchy()) {
        Log::Error("Coroutine couldn't be started because the game object '" + gameObject().name() +
                   "' is inactive!");
        return {};
    }
    auto state = Runtime::Current().scheduler().Start(std::move(routine), this);
    if (!state) return {};
    // Forget routines that have ended, so a long-lived behaviour's list stays short.
    if (_routines.size() >= _routinesSweepAt) {
        std::erase_if(_routines, [](const std::weak_ptr<RoutineState>& w) {
            auto s = w.lock();
            return !s || s->done;
        });
        // With 10 routines left the next sweep waits for 20 entries; with 3 left it waits for 16.
        _routinesSweepAt = std::max<size_t>(16, _routines.size() * 2);
    }
    // The routine may have ended during Start() already; there is nothing left to stop, so it
    // isn't listed.
    if (!state->done) _routines.push_back(state);
    return Coroutine(state);
}

void Behaviour::StopCoroutine(const Coroutine& routine) {
    auto state = routine.state().lock();
    if (!state || state->owner != this) return;
    Runtime::Current().scheduler().Stop(state);
}

void Behaviour::StopAllCoroutines() {
    // The list is emptied before the first Stop(), so code that runs during a stop can't disturb
    // the loop.
    auto routines = std::move(_routines);
    _routines.clear();
    if (!Runtime::HasCurrent()) return;
    for (auto& w : routines)
        if (auto s = w.lock()) Runtime::Current().scheduler().Stop(s);
}

} // namespace Engine

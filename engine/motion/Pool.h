#pragma once
// The object pool: copies of a template (a prefab or a template object in a
// scene) handed out and taken back, so that cars and effects are not built
// and torn down all the time.
//
// Spawn gives an inactive copy of the same template back when one is parked
// in the scene the copy is for (the parent's scene, else the active scene),
// placed and switched on again: its behaviours get OnEnable, not a second
// Awake, and keep whatever state they had. Otherwise it makes a new copy,
// switched on even when the template itself is kept inactive.
//
// Despawn switches a copy off and parks it for reuse, at once or after a
// delay of game time (a paused game holds the delay). A copy handed out
// again before its delayed despawn falls due is not taken back by it.
// Parked and spawned copies belong to their scene and go with it. Each world
// (Runtime) has its own pool.

#include <type_traits>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"

namespace Engine {

class Prefab;
class Transform;

class Pool {
public:
    Pool() = delete;

    static GameObject* Spawn(const Prefab& prefab, const Vector3& position, float rotationZ,
                             Transform* parent = nullptr);
    static GameObject* Spawn(const GameObject& original, const Vector3& position, float rotationZ,
                             Transform* parent = nullptr);
    // A template given by one of its components (a Transform, a Cars):
    // answers the matching component of the copy.
    template <class T>
        requires(std::is_base_of_v<Component, T>)
    static T* Spawn(const T& original, const Vector3& position, float rotationZ, Transform* parent = nullptr) {
        GameObject* copy = Spawn(original.gameObject(), position, rotationZ, parent);
        if (!copy) return nullptr;
        const auto originals = original.gameObject().template GetComponents<T>();
        const auto copies = copy->template GetComponents<T>();
        for (size_t i = 0; i < originals.size() && i < copies.size(); ++i)
            if (originals[i] == &original) return copies[i];
        return copy->template GetComponent<T>();
    }

    // Switches the copy off and parks it. An object the pool did not hand
    // out is switched off with a warning; a parked one is left alone.
    static void Despawn(GameObject* instance);
    // The same after `delay` seconds of game time (at once for delay <= 0).
    static void Despawn(GameObject* instance, float delay);

    // Handed out by the pool and not despawned since.
    static bool IsSpawned(const GameObject* instance);
    // Copies of `original` parked for reuse (a Prefab or a template object).
    static int ParkedCount(const Object& original);
};

} // namespace Engine

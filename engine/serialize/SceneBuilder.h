#pragma once
// Builds game objects from scene and prefab files, and saves live objects
// back into the same form (for cloning).
//
// Scene file:  { "name": "Level1", "settings": { "fixedDeltaTime": 0.02 },
//                "objects": [ <object>, ... ] }
// <object>:    { "name", "id", "tag", "layer", "active", "position": [x,y(,z)],
//                "rotation": degrees, "scale": [x,y(,z)],
//                "components": [ { "component": "Korvane::Cars", "enabled": true, <fields> } ],
//                (older files name the class with "type"; then "type" cannot be a field)
//                "children": [ <object>, ... ] }
//          or  { "prefab": "prefabs/Car", <any of the keys above as overrides> }
//
// References in a scene are paths from a root object ("Map/Lights/Light1") or
// "@id" for an object that declares that "id". Objects are built with
// activation held, references are fixed up, then the roots wake up in order.

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Math.h"
#include "engine/serialize/Reflector.h"

namespace Engine {

class GameObject;
class Prefab;
class Scene;
class Transform;

class SceneBuilder {
public:
    // Builds a whole scene file into `scene` (which should be empty); runs the
    // file's settings; wakes the roots unless `activate` is false.
    static bool BuildScene(const Json& file, Scene& scene, SerializeContext& ctx, bool activate = true);

    // Builds one prefab's tree under `parent` (or at the root of `scene`),
    // not yet awake. The caller places it, then wakes it.
    static GameObject* BuildPrefab(const Prefab& prefab, Scene& scene, Transform* parent, SerializeContext& ctx);

    // The object form of a live object tree, with references inside the
    // tree written as positions in the tree and references outside it kept.
    static Json SaveTree(const GameObject& root, SerializeContext& ctx, std::vector<Ref<GameObject>>& outside);
    static GameObject* BuildTree(const Json& tree, Scene& scene, Transform* parent, SerializeContext& ctx,
                                 const std::vector<Ref<GameObject>>& outside);

    // Loads and saves one component's fields.
    static void LoadComponent(Component& c, const Json& fields, SerializeContext& ctx, const std::string& where);
    static Json SaveComponent(const Component& c, SerializeContext& ctx);
};

// Copies of prefabs and of live objects. The copy is awake (when active)
// before these return.
GameObject* Instantiate(const Prefab& prefab, Transform* parent = nullptr);
GameObject* Instantiate(const Prefab& prefab, const Vector3& position, float rotationZ, Transform* parent = nullptr);
GameObject* Instantiate(const GameObject& original, Transform* parent = nullptr);
GameObject* Instantiate(const GameObject& original, const Vector3& position, float rotationZ, Transform* parent = nullptr);

template <class T>
    requires std::is_base_of_v<Component, T>
T* Instantiate(const T& original, Transform* parent = nullptr) {
    GameObject* copy = Instantiate(original.gameObject(), parent);
    if (!copy) return nullptr;
    // The component at the same place in the copy.
    const auto originals = original.gameObject().template GetComponents<T>();
    const auto copies = copy->template GetComponents<T>();
    for (size_t i = 0; i < originals.size() && i < copies.size(); ++i)
        if (originals[i] == &original) return copies[i];
    return copy->template GetComponent<T>();
}

} // namespace Engine

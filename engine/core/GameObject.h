#pragma once
// A named object of a scene: a Transform, a tag, a physics layer, an active
// switch and the components attached to it. Game objects belong to their
// scene; keep a Ref<GameObject> to hold on to one.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeCast.h"

namespace Engine {

class Scene;
class Prefab;

class GameObject final : public Object {
public:
    // Creates an active object at the root of the active scene (or `scene`).
    static GameObject* Create(std::string name = "GameObject", Scene* scene = nullptr);
    ~GameObject() override;

    Transform& transform() { return *_transform; }
    const Transform& transform() const { return *_transform; }
    Scene& scene() const { return *_scene; }

    bool activeSelf() const { return _activeSelf; }
    bool activeInHierarchy() const { return _activeInHierarchy; }
    void SetActive(bool value);

    const std::string& tag() const { return _tag; }
    void SetTag(std::string tag) { _tag = std::move(tag); }
    bool CompareTag(std::string_view tag) const { return _tag == tag; }

    int layer() const { return _layer; }
    // Colliders follow the new layer at once.
    void SetLayer(int layer);

    template <class T, class... Args>
    T* AddComponent(Args&&... args) {
        auto component = std::make_unique<T>(std::forward<Args>(args)...);
        T* raw = component.get();
        if constexpr (std::is_base_of_v<Behaviour, T>) raw->SetFrameCalls(FrameCallsOf<T>());
        Attach(std::move(component));
        return raw;
    }
    // Adds a component by registered type name; nullptr (and an error) when
    // the name is unknown.
    Component* AddComponent(std::string_view typeName);

    template <class T>
    T* GetComponent() const {
        // The last few answers are kept until a component comes, goes or is
        // marked for destruction (cars ask for the same few many times a step).
        const void* key = &TypeCastDetail::gOffsets<std::remove_cv_t<T>, Component>;
        for (const LookupMemo& m : _lookups)
            if (m.key == key) return static_cast<T*>(m.found);
        T* found = nullptr;
        for (const auto& c : _components) {
            if (c->IsDestroyPending()) continue;
            if ((found = FastCast<T>(c.get()))) break;
        }
        LookupMemo& slot = _lookups[_nextLookup];
        _nextLookup = static_cast<uint8_t>((_nextLookup + 1) % _lookups.size());
        slot.key = key;
        slot.found = const_cast<std::remove_cv_t<T>*>(found);
        return found;
    }
    template <class T>
    std::vector<T*> GetComponents() const {
        std::vector<T*> out;
        for (const auto& c : _components)
            if (auto* t = FastCast<T>(c.get()); t && !c->IsDestroyPending()) out.push_back(t);
        return out;
    }
    template <class T>
    bool TryGetComponent(T*& out) const {
        out = GetComponent<T>();
        return out != nullptr;
    }
    // Depth first, this object first; inactive objects only when asked.
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy()) return nullptr;
        if (T* t = GetComponent<T>()) return t;
        for (Transform* child : _transform->children())
            if (T* t = child->gameObject().GetComponentInChildren<T>(includeInactive)) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
        std::vector<T*> out;
        CollectInChildren<T>(out, includeInactive);
        return out;
    }
    template <class T>
    T* GetComponentInParent(bool includeInactive = false) const {
        for (const GameObject* o = this; o; o = o->_transform->parent() ? &o->_transform->parent()->gameObject() : nullptr) {
            if (!includeInactive && !o->activeInHierarchy()) continue;
            if (T* t = o->GetComponent<T>()) return t;
        }
        return nullptr;
    }
    const std::vector<std::unique_ptr<Component>>& components() const { return _components; }
    // The behaviours among the components, in the same order; kept as
    // components come and go, so messages reach them without a type search.
    const std::vector<Behaviour*>& behaviours() const { return _behaviours; }

    // Path from the scene root, "Map/Lights/Light1".
    std::string Path() const;

    // Marks the object to survive scene loads (roots only, as the object
    // moves to the persistent scene with its children).
    static void DontDestroyOnLoad(GameObject* root);

    // Internal: wakes a tree built with activation suspended.
    void ActivateAfterBuild();

    // Active objects only, like the game expects: by name or path from a root.
    static GameObject* Find(std::string_view nameOrPath);
    static GameObject* FindWithTag(std::string_view tag);
    static std::vector<GameObject*> FindGameObjectsWithTag(std::string_view tag);

private:
    friend class Scene;
    friend class Runtime;
    friend class Transform;
    friend class SceneBuilder;
    GameObject(std::string name, Scene& scene);

    void Attach(std::unique_ptr<Component> component);
    bool ShouldBeActiveInHierarchy() const;
    void PropagateActive(bool active);
    void DeliverActivate(Component& c);
    void DeliverDeactivate(Component& c);
    template <class T>
    void CollectInChildren(std::vector<T*>& out, bool includeInactive) const {
        if (!includeInactive && !activeInHierarchy()) return;
        for (const auto& c : _components)
            if (auto* t = FastCast<T>(c.get()); t && !c->IsDestroyPending()) out.push_back(t);
        for (Transform* child : _transform->children())
            child->gameObject().CollectInChildren<T>(out, includeInactive);
    }

    // Internal: the component list or a component's destruction mark changed.
    void ForgetLookups() const {
        _lookups = {};
        _nextLookup = 0;
        if (_transform) _transform->TouchTree();
    }
    void Renamed() override {
        if (_transform) _transform->TouchTree();
    }
    // First: beside the object's destruction mark (the frame loop reads
    // both for every behaviour it calls).
    bool _activeSelf = true;
    bool _activeInHierarchy = false;
    struct LookupMemo {
        const void* key = nullptr; // one address per asked-for type
        void* found = nullptr;     // the T* found, or null
    };
    mutable std::array<LookupMemo, 4> _lookups{};
    mutable uint8_t _nextLookup = 0;

    Scene* _scene;
    Transform* _transform = nullptr;
    std::vector<std::unique_ptr<Component>> _components;
    std::vector<Behaviour*> _behaviours;
    std::string _tag = "Untagged";
    int _layer = 0;
};

// Component lookups forward to the owning object.
template <class T> T* Component::GetComponent() const { return _gameObject->GetComponent<T>(); }
template <class T> std::vector<T*> Component::GetComponents() const { return _gameObject->GetComponents<T>(); }
template <class T> T* Component::GetComponentInParent(bool inc) const { return _gameObject->GetComponentInParent<T>(inc); }
template <class T> T* Component::GetComponentInChildren(bool inc) const { return _gameObject->GetComponentInChildren<T>(inc); }
template <class T> std::vector<T*> Component::GetComponentsInChildren(bool inc) const { return _gameObject->GetComponentsInChildren<T>(inc); }

} // namespace Engine

/*
 * Holds a game object's components and turns changes of its active state into callbacks. An object
 * is active in the hierarchy when its own switch is on and its parent, if it has one, is active;
 * SetActive and ActivateAfterBuild compare that with the stored _activeInHierarchy and hand a
 * difference to PropagateActive, which delivers it component by component. Attach delivers to a
 * component added to an active object. While the runtime suspends activation, new objects start
 * inactive and added components get no callbacks until ActivateAfterBuild wakes the tree.
 */
#include "engine/core/GameObject.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/core/TypeRegistry.h"

namespace Engine {

GameObject::GameObject(std::string name, Scene& scene) : _scene(&scene) {
    SetName(std::move(name));
    auto transform = std::make_unique<Transform>();
    _transform = transform.get();
    _transform->_gameObject = this;
    _transform->_ownTransform = _transform;
    _components.push_back(std::move(transform));
}

GameObject::~GameObject() {
    // Components go in reverse order of creation; the Transform last.
    _behaviours.clear();
    while (!_components.empty()) {
        // Taken out of the list before it is destroyed, so a lookup made during its destructor
        // can't find the component being torn down.
        std::unique_ptr<Component> last = std::move(_components.back());
        _components.pop_back();
        // Not ForgetLookups(): the tree above may already be gone (its
        // shape was marked changed when this object left it).
        _lookups = {};
        _nextLookup = 0;
        last.reset();
    }
}

GameObject* GameObject::Create(std::string name, Scene* scene) {
    Runtime& rt = Runtime::Current();
    Scene& target = scene ? *scene : rt.activeScene();
    GameObject& object = target.Adopt(std::unique_ptr<GameObject>(new GameObject(std::move(name), target)));
    target._roots.push_back(&object);
    // Set directly, without PropagateActive(): the new object holds just its Transform and has no
    // children to tell.
    object._activeInHierarchy = !rt.activationSuspended();
    return &object;
}

bool GameObject::ShouldBeActiveInHierarchy() const {
    if (!_activeSelf) return false;
    const Transform* parent = _transform->parent();
    return parent ? parent->gameObject()._activeInHierarchy : true;
}

void GameObject::SetActive(bool value) {
    if (_activeSelf == value) return;
    _activeSelf = value;
    // While activation is suspended, switching on records the wish alone; ActivateAfterBuild()
    // picks it up.
    if (Runtime::Current().activationSuspended() && !_activeInHierarchy && value) return;
    const bool should = ShouldBeActiveInHierarchy();
    if (should != _activeInHierarchy) PropagateActive(should);
}

void GameObject::ActivateAfterBuild() {
    if (ShouldBeActiveInHierarchy() && !_activeInHierarchy) PropagateActive(true);
}

void GameObject::DeliverActivate(Component& c) {
    auto* b = FastCast<Behaviour>(&c);
    if (!b) {
        c.OnHierarchyActiveChanged(true);
        return;
    }
    if (!b->_awoken) {
        // Set before the call, so a nested activation from inside Awake doesn't run it twice.
        b->_awoken = true;
        Runtime::Guard("Awake", *b, [b] { b->Awake(); });
        if (!_activeInHierarchy) return; // Awake switched the object off again
    }
    // Tested after Awake, which may have disabled the behaviour or marked it for destruction.
    // SetEnabled() shares _enableDelivered, so whichever of the two comes first sends OnEnable and
    // the other does nothing.
    if (b->_enabled && !b->_enableDelivered && !b->IsDestroyPending()) {
        b->_enableDelivered = true;
        Runtime::Guard("OnEnable", *b, [b] { b->OnEnable(); });
        if (!b->_started) Runtime::Current().QueueStart(*b);
    }
}

void GameObject::DeliverDeactivate(Component& c) {
    auto* b = FastCast<Behaviour>(&c);
    if (!b) {
        c.OnHierarchyActiveChanged(false);
        return;
    }
    // Comes before the _enableDelivered test, so the coroutines of a disabled behaviour stop too.
    b->StopAllCoroutines();
    if (b->_enableDelivered) {
        b->_enableDelivered = false;
        Runtime::Guard("OnDisable", *b, [b] { b->OnDisable(); });
    }
}

void GameObject::PropagateActive(bool active) {
    // The whole tree changes state first and hears about it after, so a
    // parent's Awake or OnEnable already finds its children active (a lane
    // group gathers its lanes there).
    std::vector<Ref<GameObject>> changed;
    // Depth first, parents before children. Children are pushed in reverse so that they come off
    // in order: A with children B and C pops A, pushes C then B, and the list reads A, B, C.
    std::vector<GameObject*> stack{this};
    while (!stack.empty()) {
        GameObject* g = stack.back();
        stack.pop_back();
        changed.emplace_back(g);
        const auto& kids = g->_transform->children();
        for (auto it = kids.rbegin(); it != kids.rend(); ++it) {
            GameObject& child = (*it)->gameObject();
            // Switching on passes over a child whose own switch is off, and with it the subtree
            // below; switching off passes over one that is already inactive.
            const bool follows = active ? (child._activeSelf && !child._activeInHierarchy) : child._activeInHierarchy;
            if (follows) stack.push_back(&child);
        }
    }
    for (auto& ref : changed) ref->_activeInHierarchy = active;
    for (auto& ref : changed) {
        // Null once an earlier callback has destroyed the object, which is why the list holds Refs
        // and not plain pointers.
        GameObject* g = ref.Get();
        // A callback may have switched this part of the tree back already.
        if (!g || g->_activeInHierarchy != active) continue;
        // By index: callbacks may add components.
        for (size_t i = 0; i < g->_components.size() && g->_activeInHierarchy == active; ++i) {
            if (active) g->DeliverActivate(*g->_components[i]);
            else g->DeliverDeactivate(*g->_components[i]);
        }
    }
}

void GameObject::SetLayer(int layer) {
    if (layer < 0 || layer > 31) {
        Log::Error("A game object's layer must be between 0 and 31; got " + std::to_string(layer) + ".");
        return;
    }
    if (_layer == layer) return;
    _layer = layer;
    for (size_t i = 0; i < _components.size(); ++i) _components[i]->OnLayerChanged();
}

void GameObject::Attach(std::unique_ptr<Component> component) {
    Component& c = *component;
    c._gameObject = this;
    c._ownTransform = _transform;
    _components.push_back(std::move(component));
    // Must come before DeliverActivate(): GetComponent() remembers misses too, and a lookup in
    // Awake could otherwise be told that the new component isn't there.
    ForgetLookups();
    Runtime& rt = Runtime::Current();
    if (auto* b = FastCast<Behaviour>(&c)) {
        _behaviours.push_back(b);
        rt.Register(*b);
    }
    if (_activeInHierarchy && !rt.activationSuspended()) DeliverActivate(c);
}

Component* GameObject::AddComponent(std::string_view typeName) {
    const TypeRegistry::Entry* entry = TypeRegistry::Instance().Find(typeName);
    if (!entry || !entry->isComponent) {
        Log::Error("Unknown component type '" + std::string(typeName) + "'.");
        return nullptr;
    }
    std::unique_ptr<Object> made = entry->make();
    // Until the cast succeeds, made still owns the object, so the early return below frees it.
    auto* raw = FastCast<Component>(made.get());
    if (!raw) return nullptr;
    made.release();
    Attach(std::unique_ptr<Component>(raw));
    return raw;
}

std::string GameObject::Path() const {
    std::string path = name();
    for (const Transform* t = _transform->parent(); t; t = t->parent()) path = t->gameObject().name() + "/" + path;
    return path;
}

void GameObject::DontDestroyOnLoad(GameObject* root) {
    if (!root) return;
    if (root->_transform->parent()) {
        Log::Warning("DontDestroyOnLoad only works for root GameObjects or components on root GameObjects.");
        return;
    }
    Runtime::Current().MoveToPersistent(*root);
}

namespace {
// Visits active objects not marked for destruction, scene by scene, until fn returns true.
template <class Fn>
void ForEachActiveObject(Fn&& fn) {
    for (Scene* scene : Runtime::Current().loadedScenes())
        for (GameObject* g : scene->AllObjects())
            if (g->activeInHierarchy() && !g->IsDestroyPending())
                if (fn(*g)) return;
}
} // namespace

GameObject* GameObject::Find(std::string_view nameOrPath) {
    GameObject* found = nullptr;
    if (nameOrPath.find('/') != std::string_view::npos) {
        const bool absolute = nameOrPath.front() == '/';
        if (absolute) nameOrPath.remove_prefix(1);
        ForEachActiveObject([&](GameObject& g) {
            const std::string path = g.Path();
            // A path without a leading slash may also match the tail of a longer one, but only
            // from the start of a name: "Lights/Light1" (13 characters) fits the end of
            // "Map/Lights/Light1" (17), where the character before the tail is '/'. In
            // "MyLights/Light1" that character is 'y', so it doesn't match.
            const bool match = absolute ? path == nameOrPath
                                        : (path == nameOrPath ||
                                           (path.size() > nameOrPath.size() &&
                                            path.compare(path.size() - nameOrPath.size(), nameOrPath.size(), nameOrPath) == 0 &&
                                            path[path.size() - nameOrPath.size() - 1] == '/'));
            if (match) found = &g;
            return match;
        });
        return found;
    }
    ForEachActiveObject([&](GameObject& g) {
        if (g.name() == nameOrPath) found = &g;
        return found != nullptr;
    });
    return found;
}

GameObject* GameObject::FindWithTag(std::string_view tag) {
    GameObject* found = nullptr;
    ForEachActiveObject([&](GameObject& g) {
        if (g.CompareTag(tag)) found = &g;
        return found != nullptr;
    });
    return found;
}

std::vector<GameObject*> GameObject::FindGameObjectsWithTag(std::string_view tag) {
    std::vector<GameObject*> out;
    ForEachActiveObject([&](GameObject& g) {
        if (g.CompareTag(tag)) out.push_back(&g);
        return false;
    });
    return out;
}

} // namespace Engine

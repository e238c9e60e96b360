/*
 * Turns parsed JSON into live game objects and live objects back into JSON, and serves scene
 * loading, prefabs and cloning with the same code. Builder walks the entries recursively, creating
 * an object, applying its keys, then its components, then its children, while a shared Scope
 * records what references may later point to. References are resolved through ctx.resolveObject,
 * so the Scope must be filled before RunFixups is called, and objects are woken after that.
 * Problems in the input go to SerializeContext::Report, and building carries on where it can.
 * Cloning is a SaveTree followed by a BuildTree. Static initializers at the end hand SceneManager
 * its asset preparer, parser and builder.
 */
#include "engine/core/JsonLimits.h"
#include "engine/serialize/SceneBuilder.h"

#include <deque>
#include <fstream>
#include <map>
#include <set>
#include <unordered_map>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "engine/core/TypeRegistry.h"
#include "engine/platform/Resources.h"
#include "engine/serialize/ParsedFileCache.h"
#include "engine/serialize/Prefab.h"

namespace Engine {
namespace {

// A component entry names its class with "component"; older files use
// "type", which then cannot also be a field (an Image's fill type is one).
const char* ClassKey(const Json& entry) { return entry.is_object() && entry.contains("component") ? "component" : "type"; }

// Object and PrefabInstance report any key outside this list as unknown, so a key newly read in
// ObjectKeys must be added here too. Such a key is reported, but the object is still built.
const std::initializer_list<std::string_view> kObjectKeys = {"name",  "id",    "tag",        "layer",    "active",
                                                            "position", "rotation", "scale", "components", "children",
                                                            "prefab"};

// How references of one file (or one prefab instance) find their objects.
struct Scope {
    // The kind decides how a plain text reference is read: Scene starts from a root's name, Prefab
    // starts below the one root, and Clone also accepts "#" followed by a tree position.
    enum class Kind { Scene, Prefab, Clone };
    Kind kind = Kind::Scene;
    GameObject* root = nullptr;              // prefab or clone root
    std::vector<GameObject*> roots;          // scene roots built from the file
    // The transparent comparator lets Resolve search with a string_view that skips the "@",
    // without building another string.
    std::map<std::string, GameObject*, std::less<>> ids;
    // The order must match the numbering in SaveTree, since "#3" is looked up as element 3.
    std::vector<GameObject*> preorder;       // clone: objects by tree position
    // Borrowed, not owned: the caller's vector has to outlive every use of a resolver that holds
    // this scope.
    const std::vector<Ref<GameObject>>* outside = nullptr;
};

// An empty path or "." means the starting object itself, which is how a prefab or clone can refer
// to its own root. A null start gives null, so a scope whose root is not set yet resolves nothing
// by path.
GameObject* FindUnder(GameObject* from, std::string_view path) {
    if (!from) return nullptr;
    if (path.empty() || path == ".") return from;
    Transform* t = from->transform().Find(path);
    return t ? &t->gameObject() : nullptr;
}

// Tries the forms from most to least specific: an {"$ext": k} object, "@id", "#n" in a clone, then
// a path. Whatever matches no form or finds no object gives null, and nothing is reported here.
GameObject* Resolve(const Scope& scope, const Json& ref) {
    if (ref.is_object()) {
        // The index is range checked before use. With two outside objects, 0 and 1 resolve, while
        // -1 and 2 fall through to null.
        if (scope.outside && ref.contains("$ext") && ref["$ext"].is_number_integer()) {
            const auto k = ref["$ext"].get<int64_t>();
            if (k >= 0 && static_cast<size_t>(k) < scope.outside->size()) return (*scope.outside)[static_cast<size_t>(k)].Get();
        }
        return nullptr;
    }
    if (!ref.is_string()) return nullptr;
    const std::string path = ref.get<std::string>();
    if (!path.empty() && path[0] == '@') {
        const auto it = scope.ids.find(std::string_view(path).substr(1));
        return it == scope.ids.end() ? nullptr : it->second;
    }
    if (scope.kind == Scope::Kind::Clone && !path.empty() && path[0] == '#') {
        const size_t index = static_cast<size_t>(std::stoul(path.substr(1)));
        return index < scope.preorder.size() ? scope.preorder[index] : nullptr;
    }
    // Prefab and clone paths leave out the root's own name: "Body/Wheel" is searched for directly
    // below the root.
    if (scope.kind != Scope::Kind::Scene) return FindUnder(scope.root, path);
    const size_t slash = path.find('/');
    const std::string first = path.substr(0, slash);
    // Root names may repeat. For "Map/Lights/Light1" each root called "Map" is searched for
    // "Lights/Light1", and the first one that has it wins; a path without a slash returns the
    // first root with that name.
    for (GameObject* r : scope.roots)
        if (r->name() == first) {
            if (slash == std::string::npos) return r;
            if (GameObject* g = FindUnder(r, std::string_view(path).substr(slash + 1))) return g;
        }
    return nullptr;
}

class Builder {
public:
    Builder(Scene& scene, SerializeContext& ctx) : _scene(scene), _ctx(ctx) {}

    // Builds one entry and everything below it, and returns null when the entry is no object or
    // its prefab cannot be built. Wrong or unknown keys inside a valid entry are only reported, so
    // one mistake does not lose the object.
    GameObject* Object(const Json& j, Transform* parent, const std::shared_ptr<Scope>& scope, const std::string& where) {
        if (!j.is_object()) {
            _ctx.Report(where + ": expected an object entry, got " + JsonTypeName(j));
            return nullptr;
        }
        if (j.contains("prefab")) return PrefabInstance(j, parent, scope, where);

        std::string name = "GameObject";
        if (j.contains("name")) {
            if (j["name"].is_string()) name = j["name"].get<std::string>();
            else _ctx.Report(where + ": 'name' must be a text");
        }
        GameObject* g = GameObject::Create(name, &_scene);
        // Parenting comes before ObjectKeys, so that the position, rotation and scale read there
        // are applied as local values under the final parent.
        if (parent) g->transform().SetParent(parent, false);
        // Recorded before Children runs, which puts a parent ahead of its descendants, the same
        // order SaveTree counts in.
        if (scope->kind == Scope::Kind::Clone) scope->preorder.push_back(g);
        const std::string here = ObjectWhere(where, *g);
        ObjectKeys(*g, j, *scope, here);
        for (const auto& [key, value] : j.items()) {
            bool known = false;
            for (auto k : kObjectKeys) known = known || k == key;
            if (!known) _ctx.Report(here + ": unknown field '" + key + "'");
        }
        Components(*g, j, here);
        Children(*g, j, scope, here);
        return g;
    }

    // Builds the prefab's tree in a Scope of its own, so its ids neither clash with those of the
    // surrounding file nor can be reached from it by "@id". The resolver is swapped while the
    // prefab's entries are read and then put back for the outer file. The lambda shares ownership
    // of the scope, which therefore outlives this call for as long as a copy of the resolver
    // exists.
    GameObject* Prefab(const Engine::Prefab& prefab, Transform* parent, const std::string& where) {
        auto scope = std::make_shared<Scope>();
        scope->kind = Scope::Kind::Prefab;
        auto saved = _ctx.resolveObject;
        _ctx.resolveObject = [scope](const Json& ref) { return Resolve(*scope, ref); };
        GameObject* root = Object(prefab.root, parent, scope, where);
        // Known only once the whole tree is built; path references into the prefab give null
        // before this point.
        scope->root = root;
        _ctx.resolveObject = saved;
        return root;
    }

    // Leads the messages about objects. PrefabInstance extends it while inside a prefab, for
    // example to "Level1 (prefab 'prefabs/Car')", and restores it afterwards. It has to be set
    // before the first call to Object.
    std::string fileWhere;

private:
    std::string ObjectWhere(const std::string& where, const GameObject& g) const {
        return fileWhere + ": object '" + g.Path() + "'" + (where == fileWhere ? "" : "");
    }

    // Applies the keys that belong to the object itself. It runs once for a plain object and again
    // for a prefab instance, where the entry's keys override what the prefab has already set.
    void ObjectKeys(GameObject& g, const Json& j, Scope& scope, const std::string& here) {
        if (auto it = j.find("id"); it != j.end()) {
            // emplace does not replace an existing entry, so when an id is used twice the first
            // object keeps it and the second is only reported.
            if (!it->is_string()) _ctx.Report(here + ": 'id' must be a text");
            else if (!scope.ids.emplace(it->get<std::string>(), &g).second)
                _ctx.Report(here + ": id '" + it->get<std::string>() + "' is used twice");
        }
        if (auto it = j.find("tag"); it != j.end()) {
            if (!it->is_string()) _ctx.Report(here + ": 'tag' must be a text");
            else {
                // An unknown tag is reported and still set, unlike an unknown layer name, which
                // leaves the object's layer as it was.
                if (!ProjectSettings::IsKnownTag(it->get<std::string>()))
                    _ctx.Report(here + ": unknown tag '" + it->get<std::string>() + "'");
                g.SetTag(it->get<std::string>());
            }
        }
        if (auto it = j.find("layer"); it != j.end()) {
            // Numbers are accepted because SaveTree writes the layer as its index; scene authors
            // can use the layer's name.
            if (it->is_number_integer()) g.SetLayer(it->get<int>());
            else if (it->is_string()) {
                const int layer = LayerMask::NameToLayer(it->get<std::string>());
                if (layer < 0) _ctx.Report(here + ": unknown layer '" + it->get<std::string>() + "'");
                else g.SetLayer(layer);
            } else {
                _ctx.Report(here + ": 'layer' must be a layer name");
            }
        }
        if (auto it = j.find("active"); it != j.end()) {
            if (it->is_boolean()) g.SetActive(it->get<bool>());
            else _ctx.Report(here + ": 'active' must be true or false");
        }
        Reflector r(j, _ctx, here);
        // The values start from the object's current transform because all three are written back
        // whether or not the entry has the keys. For a prefab instance the starting point is thus
        // the prefab's own placement, not zero.
        Vector3 position = g.transform().localPosition();
        float rotation = g.transform().localRotationZ();
        Vector3 scale = g.transform().localScale();
        r.Field("position", position);
        r.Field("rotation", rotation);
        r.Field("scale", scale);
        g.transform().SetLocalPosition(position);
        g.transform().SetLocalRotationZ(rotation);
        g.transform().SetLocalScale(scale);
    }

    void Components(GameObject& g, const Json& j, const std::string& here) {
        const auto it = j.find("components");
        if (it == j.end()) return;
        if (!it->is_array()) {
            _ctx.Report(here + ": 'components' must be a list");
            return;
        }
        for (const auto& c : *it) ComponentEntry(g, c, here, /*overrideExisting=*/false);
    }

    // With overrideExisting the entry is loaded onto a component the object already has;
    // otherwise, or when there is none of that type, a new one is added. The type is checked
    // against the registry first, so a class that is unknown or no component is reported and
    // skipped.
    void ComponentEntry(GameObject& g, const Json& c, const std::string& here, bool overrideExisting) {
        const char* key = ClassKey(c);
        if (!c.is_object() || !c.contains(key) || !c[key].is_string()) {
            _ctx.Report(here + ": every component needs a \"component\" (or \"type\") text naming its class");
            return;
        }
        const std::string type = c[key].get<std::string>();
        const auto* entry = TypeRegistry::Instance().Find(type);
        if (!entry || !entry->isComponent) {
            _ctx.Report(here + ": unknown component type '" + type + "'");
            return;
        }
        Component* component = nullptr;
        if (overrideExisting)
            for (const auto& existing : g.components())
                if (std::type_index(typeid(*existing)) == entry->type) {
                    component = existing.get();
                    break;
                }
        if (!component) component = g.AddComponent(type);
        if (!component) return;
        SceneBuilder::LoadComponent(*component, c, _ctx, here + " component '" + type + "'");
    }

    void Children(GameObject& g, const Json& j, const std::shared_ptr<Scope>& scope, const std::string& here) {
        const auto it = j.find("children");
        if (it == j.end()) return;
        if (!it->is_array()) {
            _ctx.Report(here + ": 'children' must be a list");
            return;
        }
        for (const auto& child : *it) Object(child, &g.transform(), scope, here);
    }

    // Builds the prefab first, then lays the entry's name, keys and components over it and adds
    // the entry's children after the prefab's own. The overrides use the outer scope, so an "id"
    // given on the instance can be referred to from the file that places it.
    GameObject* PrefabInstance(const Json& j, Transform* parent, const std::shared_ptr<Scope>& scope,
                               const std::string& where) {
        if (!j["prefab"].is_string()) {
            _ctx.Report(where + ": 'prefab' must be an asset path");
            return nullptr;
        }
        const std::string path = j["prefab"].get<std::string>();
        const auto prefab = Resources::Load<Engine::Prefab>(path);
        if (!prefab) {
            _ctx.Report(where + ": missing prefab '" + path + "'");
            return nullptr;
        }
        // A prefab that includes itself would recurse forever, so nesting stops at a fixed depth:
        // 16 instances inside one another are built and the 17th is refused. The count is taken
        // back on refusal too, so that later siblings start from the right depth.
        if (++_prefabDepth > 16) {
            _ctx.Report(where + ": prefab '" + path + "' contains itself");
            --_prefabDepth;
            return nullptr;
        }
        const std::string saved = fileWhere;
        fileWhere = saved + " (prefab '" + path + "')";
        GameObject* g = Prefab(*prefab, parent, where);
        fileWhere = saved;
        --_prefabDepth;
        if (!g) return nullptr;
        if (scope->kind == Scope::Kind::Clone) scope->preorder.push_back(g);
        // The scene's overrides, with the scene's own references.
        if (j.contains("name") && j["name"].is_string()) g->SetName(j["name"].get<std::string>());
        const std::string here = ObjectWhere(where, *g);
        // Comes after the prefab is complete, so values given here win over those in the prefab.
        ObjectKeys(*g, j, *scope, here);
        for (const auto& [key, value] : j.items()) {
            bool known = false;
            for (auto k : kObjectKeys) known = known || k == key;
            if (!known) _ctx.Report(here + ": unknown field '" + key + "'");
        }
        if (const auto it = j.find("components"); it != j.end()) {
            if (!it->is_array()) _ctx.Report(here + ": 'components' must be a list");
            else
                for (const auto& c : *it) ComponentEntry(*g, c, here, /*overrideExisting=*/true);
        }
        Children(*g, j, scope, here);
        return g;
    }

    Scene& _scene;
    SerializeContext& _ctx;
    // Counts the prefab instances currently being built inside one another, not the total number
    // placed.
    int _prefabDepth = 0;
};

// Ties the suspension to a C++ scope, so activation resumes on every way out, early returns and
// exceptions included.
struct ActivationHold {
    ActivationHold() { Runtime::Current().SuspendActivation(); }
    ~ActivationHold() { Runtime::Current().ResumeActivation(); }
};

} // namespace

// Reads the component's own fields through Reflect, then reports whatever keys nothing asked for.
// The class key is named to the check as well, since no component declares it as a field.
void SceneBuilder::LoadComponent(Component& c, const Json& fields, SerializeContext& ctx, const std::string& where) {
    const std::string_view key = ClassKey(fields);
    Reflector r(fields, ctx, where, key); // the class name is not a field
    c.Reflect(r);
    // Behaviours share one on/off switch handled here; other components that
    // can be switched off (renderers, colliders) declare "enabled" themselves.
    auto* b = dynamic_cast<Behaviour*>(&c);
    if (b) r.CheckUnknown({key, "enabled"});
    else r.CheckUnknown({key});
    // Applied after Reflect, so the switch is set on a component whose fields have already been
    // read.
    if (const auto it = fields.find("enabled"); b && it != fields.end()) {
        if (!it->is_boolean()) ctx.Report(where + ": 'enabled' must be true or false");
        else b->SetEnabled(it->get<bool>());
    }
}

// Writes "component" and not the older "type", so that a component with a field called "type" can
// be saved and loaded again: ClassKey prefers "component" when both are there.
Json SceneBuilder::SaveComponent(const Component& c, SerializeContext& ctx) {
    Json out = Json::object();
    out["component"] = std::string(c.TypeName());
    if (const auto* b = dynamic_cast<const Behaviour*>(&c)) out["enabled"] = b->enabled();
    Reflector r(Reflector::Mode::Save, out, ctx, ctx.file);
    // Reflect serves loading and saving alike and is therefore not const; the cast is what lets a
    // const component be saved through it.
    const_cast<Component&>(c).Reflect(r);
    return out;
}

// Returns false when the file is no object or has no "objects" list. Faults in single entries are
// reported and the rest is built, so true does not mean that nothing was reported.
bool SceneBuilder::BuildScene(const Json& file, Scene& scene, SerializeContext& ctx, bool activate) {
    if (!file.is_object()) {
        ctx.Report(ctx.file + ": a scene file must be an object with \"objects\"");
        return false;
    }
    for (const auto& [key, value] : file.items())
        if (key != "name" && key != "settings" && key != "objects") ctx.Report(ctx.file + ": unknown field '" + key + "'");
    if (const auto it = file.find("settings"); it != file.end()) {
        if (!it->is_object()) {
            ctx.Report(ctx.file + ": 'settings' must be an object");
        } else {
            for (const auto& [key, value] : it->items()) {
                // Zero and negative steps count as invalid and are reported. The value is checked
                // even when activate is false, but the global time step is then left alone.
                if (key == "fixedDeltaTime" && value.is_number() && value.get<float>() > 0.0f) {
                    if (activate) Time::SetFixedDeltaTime(value.get<float>());
                } else {
                    ctx.Report(ctx.file + ": settings: unknown or invalid '" + key + "'");
                }
            }
        }
    }
    const auto objects = file.find("objects");
    if (objects == file.end() || !objects->is_array()) {
        ctx.Report(ctx.file + ": a scene file needs an \"objects\" list");
        return false;
    }
    auto scope = std::make_shared<Scope>();
    scope->kind = Scope::Kind::Scene;
    std::vector<GameObject*> roots;
    {
        // The hold lasts through building and fixups and ends with this block, before any root is
        // woken below.
        ActivationHold hold;
        Builder builder(scene, ctx);
        builder.fileWhere = ctx.file;
        ctx.resolveObject = [scope](const Json& ref) { return Resolve(*scope, ref); };
        for (const auto& o : *objects)
            if (GameObject* g = builder.Object(o, nullptr, scope, ctx.file)) {
                roots.push_back(g);
                scope->roots.push_back(g);
            }
        // Has to wait for the last root: an object may refer to one that comes later in the file,
        // and scope->roots and scope->ids are complete only now.
        ctx.RunFixups();
    }
    // Waking one root runs code that may destroy another, so the list holds Refs and each is
    // tested just before its turn.
    std::vector<Ref<GameObject>> alive(roots.begin(), roots.end());
    if (activate)
        for (auto& r : alive)
            if (r) r->ActivateAfterBuild();
    return true;
}

// The hold covers building and fixups and is released on return, so the caller gets a finished
// tree that it still has to wake, as Place does. The result is null when the prefab's root entry
// cannot be built.
GameObject* SceneBuilder::BuildPrefab(const Prefab& prefab, Scene& scene, Transform* parent, SerializeContext& ctx) {
    ActivationHold hold;
    Builder builder(scene, ctx);
    builder.fileWhere = ctx.file.empty() ? "prefab '" + prefab.resourcePath + "'" : ctx.file;
    GameObject* root = builder.Prefab(prefab, parent, builder.fileWhere);
    ctx.RunFixups();
    return root;
}

// Works in two passes: the first numbers every object, the second writes the JSON. The numbering
// has to be complete first, because a component may refer to an object further on in the tree.
// Objects outside the tree are appended to the caller's list, which must then be given to
// BuildTree unchanged.
Json SceneBuilder::SaveTree(const GameObject& root, SerializeContext& ctx, std::vector<Ref<GameObject>>& outside) {
    std::unordered_map<const GameObject*, size_t> index;
    std::vector<const GameObject*> order;
    std::vector<const GameObject*> stack{&root};
    while (!stack.empty()) {
        const GameObject* g = stack.back();
        stack.pop_back();
        index[g] = order.size();
        order.push_back(g);
        const auto& kids = g->transform().children();
        // Children are pushed in reverse so that they are popped in their real order. For A with
        // children B and D, and C under B, the numbers are A 0, B 1, C 2, D 3, so a reference to C
        // is saved as "#2".
        for (auto it = kids.rbegin(); it != kids.rend(); ++it) stack.push_back(&(*it)->gameObject());
    }
    ctx.referenceOf = [&](const GameObject* g) -> Json {
        if (!g) return nullptr;
        if (const auto it = index.find(g); it != index.end()) return "#" + std::to_string(it->second);
        // An outside object that is referred to several times gets one slot: the first use adds
        // it, and later uses find it and write the same index.
        for (size_t k = 0; k < outside.size(); ++k)
            if (outside[k].Get() == g) return Json{{"$ext", k}};
        outside.emplace_back(const_cast<GameObject*>(g));
        return Json{{"$ext", outside.size() - 1}};
    };
    std::function<Json(const GameObject&)> save = [&](const GameObject& g) {
        Json o = Json::object();
        o["name"] = g.name();
        o["tag"] = g.tag();
        o["layer"] = g.layer();
        o["active"] = g.activeSelf();
        const Transform& t = g.transform();
        o["position"] = Json::array({t.localPosition().x, t.localPosition().y, t.localPosition().z});
        o["rotation"] = t.localRotationZ();
        o["scale"] = Json::array({t.localScale().x, t.localScale().y, t.localScale().z});
        Json components = Json::array();
        for (const auto& c : g.components()) {
            // The transform is left out because its values are written as the object's own keys
            // above, and components about to be destroyed are not carried into a copy.
            if (dynamic_cast<const Transform*>(c.get()) || c->IsDestroyPending()) continue;
            if (c->TypeName().empty()) {
                ctx.Report("'" + g.Path() + "': a component of an unregistered type cannot be copied");
                continue;
            }
            components.push_back(SaveComponent(*c, ctx));
        }
        o["components"] = std::move(components);
        Json children = Json::array();
        for (const Transform* child : t.children()) children.push_back(save(child->gameObject()));
        o["children"] = std::move(children);
        return o;
    };
    Json tree = save(root);
    // The lambda refers to locals of this function and to the caller's list, so it must not stay
    // in the context after the return.
    ctx.referenceOf = nullptr;
    return tree;
}

// Expects a tree from SaveTree together with the list that call filled. While objects are created
// their positions are recorded in the scope, and RunFixups comes last, when "#n" can reach any of
// them.
GameObject* SceneBuilder::BuildTree(const Json& tree, Scene& scene, Transform* parent, SerializeContext& ctx,
                                    const std::vector<Ref<GameObject>>& outside) {
    ActivationHold hold;
    auto scope = std::make_shared<Scope>();
    scope->kind = Scope::Kind::Clone;
    scope->outside = &outside;
    ctx.resolveObject = [scope](const Json& ref) { return Resolve(*scope, ref); };
    Builder builder(scene, ctx);
    builder.fileWhere = ctx.file;
    GameObject* root = builder.Object(tree, parent, scope, ctx.file);
    scope->root = root;
    ctx.RunFixups();
    return root;
}

namespace {
// Moves the object before waking it, so code that runs on waking already sees the final place. A
// null pointer leaves that value as built. Waking may destroy the object, so the result is read
// back through a Ref and can be null.
GameObject* Place(GameObject* g, const Vector3* position, const float* rotationZ) {
    if (!g) return nullptr;
    if (position) g->transform().SetPosition(*position);
    if (rotationZ) g->transform().SetRotationZ(*rotationZ);
    Ref<GameObject> alive(g);
    g->ActivateAfterBuild();
    return alive.Get();
}

// The copy goes into the parent's scene, or into the active scene when there is no parent. It is
// renamed before it wakes, so "Car" is already "Car(Clone)" for code that runs then.
GameObject* FromPrefab(const Prefab& prefab, Transform* parent, const Vector3* position, const float* rotationZ) {
    Scene& scene = parent ? parent->gameObject().scene() : Runtime::Current().activeScene();
    SerializeContext ctx;
    ctx.file = "prefab '" + prefab.resourcePath + "'";
    ctx.checkAssets = false; // checked when the prefab's file was validated
    GameObject* g = SceneBuilder::BuildPrefab(prefab, scene, parent, ctx);
    if (g) g->SetName(g->name() + "(Clone)");
    return Place(g, position, rotationZ);
}

GameObject* FromObject(const GameObject& original, Transform* parent, const Vector3* position, const float* rotationZ) {
    Scene& scene = parent ? parent->gameObject().scene() : Runtime::Current().activeScene();
    SerializeContext ctx;
    ctx.file = "copy of '" + original.name() + "'";
    ctx.checkAssets = false;
    std::vector<Ref<GameObject>> outside;
    // The tree is saved in full before anything is created, so the copy cannot pick up its own new
    // objects even when the parent lies inside the original.
    const Json tree = SceneBuilder::SaveTree(original, ctx, outside);
    GameObject* g = SceneBuilder::BuildTree(tree, scene, parent, ctx, outside);
    if (!g) return nullptr;
    // The suffix is added to the current name, so copying "Car(Clone)" gives "Car(Clone)(Clone)".
    // References within the copy go by tree position and do not depend on this name.
    g->SetName(original.name() + "(Clone)");
    if (!parent) {
        // A copy without a parent keeps the original's place in the world.
        g->transform().SetPosition(original.transform().position());
        g->transform().SetRotationZ(original.transform().rotationZ());
        // With no parent to contribute scale, the original's overall scale becomes the local one:
        // an original of local scale 2 under a parent of scale 3 is copied with scale 6. A
        // position or rotation passed by the caller is applied afterwards, in Place.
        g->transform().SetLocalScale(original.transform().lossyScale());
    }
    return Place(g, position, rotationZ);
}
} // namespace

GameObject* Instantiate(const Prefab& prefab, Transform* parent) { return FromPrefab(prefab, parent, nullptr, nullptr); }
GameObject* Instantiate(const Prefab& prefab, const Vector3& position, float rotationZ, Transform* parent) {
    return FromPrefab(prefab, parent, &position, &rotationZ);
}
GameObject* Instantiate(const GameObject& original, Transform* parent) { return FromObject(original, parent, nullptr, nullptr); }
GameObject* Instantiate(const GameObject& original, const Vector3& position, float rotationZ, Transform* parent) {
    return FromObject(original, parent, &position, &rotationZ);
}

namespace {
Resources::LoadResult LoadPrefab(const std::filesystem::path& file, const std::string& resourcePath) {
    // Opened at the end so that tellg gives the size, and in binary so that this size equals the
    // number of bytes read. The seek back to the start is needed before reading.
    std::ifstream in(file, std::ios::binary | std::ios::ate);
    if (!in) return {nullptr, "cannot read the file"};
    const std::streamoff size = in.tellg();
    std::string text(size > 0 ? static_cast<size_t>(size) : 0, '\0');
    in.seekg(0);
    if (size < 0 || (size > 0 && !in.read(text.data(), size))) return {nullptr, "cannot read the file"};
    auto prefab = std::make_shared<Prefab>();
    try {
        // A large prefab (the level's interface) is read back from its
        // parsed form when an earlier run kept one.
        prefab->root = ParsedFileCache::Shared().Parse(text);
    } catch (const std::exception& e) {
        // A parse failure is returned as the load's error text and does not leave this function as
        // an exception.
        return {nullptr, std::string("not valid JSON: ") + e.what()};
    }
    if (!prefab->root.is_object()) return {nullptr, "a prefab file must hold one object"};
    prefab->resourcePath = resourcePath;
    prefab->SetName(prefab->root.value("name", file.stem().string()));
    return {prefab, ""};
}
} // namespace

ENGINE_REGISTER_ASSET(Prefab, (std::vector<std::string>{".prefab.json"}), LoadPrefab)

namespace {

// Every text in a scene or prefab file that may name an asset: the ones with
// a folder in them, object references ("@id") aside. Object paths
// ("Map/Lights/Light1") come along and name no file.
using Seen = std::shared_ptr<std::set<std::string>>;

// Declared ahead because the two functions call each other: a collected path becomes a step, and a
// step that loads a prefab collects the paths inside it.
void CollectAssetPaths(const Json& j, const Seen& seen, std::deque<SceneManager::PreparationStep>& steps);

void PreloadStep(const std::string& path, const Seen& seen, std::deque<SceneManager::PreparationStep>& steps) {
    // The step runs after this function has returned, so it keeps its own copy of the path and
    // shares ownership of the set. New work goes into the queue handed to the step, not the one it
    // was added to.
    steps.push_back({[path, seen](std::deque<SceneManager::PreparationStep>& more) {
        for (const auto& asset : Resources::Preload(path))
            if (const auto* prefab = dynamic_cast<const Prefab*>(asset.get())) CollectAssetPaths(prefab->root, seen, more);
    }});
}

void CollectAssetPaths(const Json& j, const Seen& seen, std::deque<SceneManager::PreparationStep>& steps) {
    if (j.is_string()) {
        const auto& text = j.get_ref<const std::string&>();
        // "prefabs/Car" passes, while "Car" has no slash and "@door" is a reference. Inserting
        // into the shared set queues each text once, which also ends the chain when prefabs name
        // each other.
        if (text.size() > 2 && text.size() < 256 && text[0] != '@' && text.find('/') != std::string::npos &&
            seen->insert(text).second)
            PreloadStep(text, seen, steps);
        return;
    }
    if (j.is_object()) {
        // The values under these keys are names and classes, so they are skipped even when they
        // contain a slash. The "prefab" key is not among them, which is how nested prefabs are
        // found.
        for (const auto& [key, value] : j.items())
            if (key != "name" && key != "tag" && key != "component" && key != "type") CollectAssetPaths(value, seen, steps);
    } else if (j.is_array()) {
        for (const auto& value : j) CollectAssetPaths(value, seen, steps);
    }
}

// A background load gets the assets its scene names loaded before the
// switch, a few at a time, so that building the scene reads no file.
const bool kScenePreparerInstalled = [] {
    SceneManager::SetScenePreparer([](const Json& parsed, std::deque<SceneManager::PreparationStep>& steps) {
        // The check is needed before the lookup below, because indexing a const Json with a
        // missing key is undefined.
        if (!parsed.is_object() || !parsed.contains("objects")) return;
        CollectAssetPaths(parsed["objects"], std::make_shared<std::set<std::string>>(), steps);
    });
    return true;
}();

// Scene files are parsed here: a large one (a level, the menu) is read back
// from its kept tree when an earlier run made one.
const bool kSceneParserInstalled = [] {
    SceneManager::SetSceneParser([](std::string_view text) { return ParsedFileCache::Shared().Parse(text); });
    return true;
}();

// Scenes switched to by the scene manager are built here.
const bool kSceneBuilderInstalled = [] {
    SceneManager::SetSceneBuilder([](const Json& parsed, Scene& scene, const std::string& file) {
        SerializeContext ctx;
        ctx.file = file;
        // The result is not used: problems are reported through the context, and a file rejected
        // as a whole adds no objects to the scene.
        SceneBuilder::BuildScene(parsed, scene, ctx, true);
    });
    return true;
}();

} // namespace

} // namespace Engine

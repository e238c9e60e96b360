#pragma once
// The one declaration of a component's (or data asset's) fields.
//
//   void Reflect(Engine::Reflector& r) override {
//       r.Field("CarNeeded", CarNeeded);
//       r.Field("SpawnData", SpawnData);
//   }
//
// The same declaration loads fields from a scene/prefab/asset file, saves
// them (cloning, tests) and validates them: unknown fields, wrong types and
// dangling references are reported with the file, object, component and field.
//
// Value kinds: bool, integers, floats, strings, enums (with EnumNames), glm
// vectors, Color (array or "#RRGGBB[AA]"), LayerMask (names or bits), lists
// (std::vector), structs with their own Reflect, Ref<GameObject> and
// Ref<Component type> (paths inside the same file), AssetRef<T> (resource
// paths under the assets folder).

#include <array>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/JsonLimits.h"
#include "engine/core/Layers.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/platform/Resources.h"

namespace Engine {

class GameObject;
class Component;
class Reflector;

using Json = nlohmann::json;

// Names of an enum's members for files. Specialise with ENGINE_ENUM_NAMES.
template <class E>
struct EnumNames;

// How a file's references are resolved and written.
struct SerializeContext {
    std::string file; // for messages
    // Collected problems; when null they are logged as warnings.
    std::vector<std::string>* errors = nullptr;
    // Whether asset paths must exist (validation and real loads do).
    bool checkAssets = true;
    // Reference value (a path text, or the saver's own form) -> object, for
    // loading references; set by the builder.
    std::function<GameObject*(const Json&)> resolveObject;
    // Object -> reference value, for saving; set by the saver.
    std::function<Json(const GameObject*)> referenceOf;
    // Reference fix-ups run once every object of the file exists.
    std::vector<std::function<void()>> fixups;

    void Report(const std::string& message) const;
    void RunFixups();
};

template <class T, class Enable = void>
struct Serializer; // no default: an unsupported field type fails to compile

class Reflector {
public:
    enum class Mode { Load, Save };

    Reflector(Mode mode, Json& node, SerializeContext& context, std::string where);
    // Loading only reads the node: no copy of it is needed. `skipKey` names
    // a key that is no field (a component entry's class name).
    Reflector(const Json& node, SerializeContext& context, std::string where, std::string_view skipKey = {});

    Mode mode() const { return _mode; }
    bool loading() const { return _mode == Mode::Load; }
    bool saving() const { return _mode == Mode::Save; }
    SerializeContext& context() { return _context; }
    const Json& node() const { return _node; }

    template <class T>
    void Field(std::string_view name, T& value) {
        if (_mode == Mode::Save) {
            _node[std::string(name)] = Serializer<T>::Write(value, *this);
            return;
        }
        if (!_node.is_object() || name == _skipKey) return;
        const auto it = _node.find(name);
        if (it == _node.end()) return; // absent: keep the code's default
        _visited.push_back(&*it);
        _path.emplace_back(name);
        Serializer<T>::Read(*it, value, *this);
        _path.pop_back();
    }

    // Reports a problem with the field being read.
    void Fail(const std::string& message);
    // "file: object 'A/B' component 'X' field 'f.g[2]'"
    std::string Where() const;
    void PushPath(std::string part) { _path.push_back(std::move(part)); }
    void PopPath() { _path.pop_back(); }

    // Reports every key of the node that no Field() asked for, except
    // those listed as reserved.
    void CheckUnknown(std::initializer_list<std::string_view> reserved = {});

private:
    Mode _mode;
    Json& _node;
    SerializeContext& _context;
    std::string _where;
    std::string_view _skipKey;
    std::vector<std::string> _path;
    // The node's values some Field() read (for CheckUnknown).
    std::vector<const Json*> _visited;
};

std::string JsonTypeName(const Json& j);

// Whether `value` is one the integer type T can hold.
template <class T>
constexpr bool InRange(long long value) {
    if constexpr (std::is_signed_v<T>)
        return value >= static_cast<long long>(std::numeric_limits<T>::min()) &&
               value <= static_cast<long long>(std::numeric_limits<T>::max());
    else
        return value >= 0 && static_cast<unsigned long long>(value) <= std::numeric_limits<T>::max();
}

// ----- value kinds -----

template <>
struct Serializer<bool> {
    static void Read(const Json& j, bool& v, Reflector& r) {
        if (j.is_boolean()) v = j.get<bool>();
        else if (j.is_number_integer() && (j.get<int64_t>() == 0 || j.get<int64_t>() == 1)) v = j.get<int64_t>() == 1;
        else r.Fail("expected true or false, got " + JsonTypeName(j));
    }
    static Json Write(const bool& v, Reflector&) { return v; }
};

template <class T>
struct Serializer<T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>>> {
    static void Read(const Json& j, T& v, Reflector& r) {
        if (!j.is_number() || (j.is_number_float() && std::floor(j.get<double>()) != j.get<double>())) {
            r.Fail("expected a whole number, got " + JsonTypeName(j));
            return;
        }
        // Checked before converting: a number the field cannot hold is an
        // error, never a wrapped or undefined value.
        const auto wide = JsonLimits::ToInt64(j);
        if (!wide || !InRange<T>(*wide)) {
            r.Fail(JsonLimits::Shown(j) + " is out of range (" + std::to_string(std::numeric_limits<T>::min()) + " to " +
                   std::to_string(std::numeric_limits<T>::max()) + ")");
            return;
        }
        v = static_cast<T>(*wide);
    }
    static Json Write(const T& v, Reflector&) { return v; }
};

template <class T>
struct Serializer<T, std::enable_if_t<std::is_floating_point_v<T>>> {
    static void Read(const Json& j, T& v, Reflector& r) {
        if (!j.is_number()) {
            r.Fail("expected a number, got " + JsonTypeName(j));
            return;
        }
        if constexpr (std::is_same_v<T, float>) {
            const auto value = JsonLimits::ToFloat(j);
            if (!value) {
                r.Fail(JsonLimits::Shown(j) + " is out of range for a real number");
                return;
            }
            v = *value;
        } else {
            v = j.get<T>();
        }
    }
    static Json Write(const T& v, Reflector&) { return v; }
};

template <>
struct Serializer<std::string> {
    static void Read(const Json& j, std::string& v, Reflector& r) {
        if (j.is_string()) v = j.get<std::string>();
        else r.Fail("expected a text, got " + JsonTypeName(j));
    }
    static Json Write(const std::string& v, Reflector&) { return v; }
};

template <class E>
struct Serializer<E, std::enable_if_t<std::is_enum_v<E>>> {
    static void Read(const Json& j, E& v, Reflector& r) {
        if (j.is_string()) {
            const auto name = j.get<std::string>();
            for (const auto& [n, value] : EnumNames<E>::values)
                if (name == n) {
                    v = value;
                    return;
                }
            std::string allowed;
            for (const auto& [n, value] : EnumNames<E>::values) allowed += (allowed.empty() ? "" : ", ") + std::string(n);
            r.Fail("unknown value '" + name + "' (one of: " + allowed + ")");
        } else if (j.is_number_integer()) {
            using U = std::underlying_type_t<E>;
            const auto wide = JsonLimits::ToInt64(j);
            if (!wide || !InRange<U>(*wide)) {
                r.Fail(JsonLimits::Shown(j) + " is out of range for this field");
                return;
            }
            v = static_cast<E>(static_cast<U>(*wide));
        } else {
            r.Fail("expected a name, got " + JsonTypeName(j));
        }
    }
    static Json Write(const E& v, Reflector&) {
        for (const auto& [n, value] : EnumNames<E>::values)
            if (value == v) return std::string(n);
        return static_cast<int64_t>(v);
    }
};

template <glm::length_t N>
struct VectorSerializer {
    using V = glm::vec<N, float, glm::defaultp>;
    static void Read(const Json& j, V& v, Reflector& r) {
        if (!j.is_array() || j.size() < 2 || j.size() > N) {
            r.Fail("expected an array of " + std::string(N == 2 ? "2" : N == 3 ? "2 or 3" : "3 or 4") + " numbers, got " +
                   JsonTypeName(j));
            return;
        }
        V out = v;
        for (size_t i = 0; i < j.size(); ++i) {
            if (!j[i].is_number()) {
                r.Fail("expected numbers in the array, got " + JsonTypeName(j[i]));
                return;
            }
            const auto value = JsonLimits::ToFloat(j[i]);
            if (!value) {
                r.Fail(JsonLimits::Shown(j[i]) + " is out of range for a real number");
                return;
            }
            out[static_cast<glm::length_t>(i)] = *value;
        }
        v = out;
    }
    static Json Write(const V& v, Reflector&) {
        Json a = Json::array();
        for (glm::length_t i = 0; i < N; ++i) a.push_back(v[i]);
        return a;
    }
};

template <>
struct Serializer<glm::vec2> : VectorSerializer<2> {};
template <>
struct Serializer<glm::vec3> : VectorSerializer<3> {};

// Colours are glm::vec4: [r, g, b] or [r, g, b, a] in 0..1, or "#RRGGBB[AA]".
template <>
struct Serializer<glm::vec4> {
    static void Read(const Json& j, glm::vec4& v, Reflector& r);
    static Json Write(const glm::vec4& v, Reflector&);
};

template <>
struct Serializer<LayerMask> {
    static void Read(const Json& j, LayerMask& v, Reflector& r);
    static Json Write(const LayerMask& v, Reflector&);
};

template <class T>
struct Serializer<std::vector<T>> {
    static void Read(const Json& j, std::vector<T>& v, Reflector& r) {
        if (!j.is_array()) {
            r.Fail("expected a list, got " + JsonTypeName(j));
            return;
        }
        v.clear();
        v.resize(j.size());
        for (size_t i = 0; i < j.size(); ++i) {
            r.PushPath("[" + std::to_string(i) + "]");
            Serializer<T>::Read(j[i], v[i], r);
            r.PopPath();
        }
    }
    static Json Write(const std::vector<T>& v, Reflector& r) {
        Json a = Json::array();
        for (const auto& e : v) a.push_back(Serializer<T>::Write(e, r));
        return a;
    }
};

// Plain structs that declare their own fields.
template <class T>
concept SelfReflecting = !std::is_base_of_v<Object, T> && requires(T& t, Reflector& r) { t.Reflect(r); };

template <SelfReflecting T>
struct Serializer<T> {
    static void Read(const Json& j, T& v, Reflector& r) {
        if (!j.is_object()) {
            r.Fail("expected an object, got " + JsonTypeName(j));
            return;
        }
        Reflector inner(j, r.context(), r.Where());
        v.Reflect(inner);
        inner.CheckUnknown();
    }
    static Json Write(const T& v, Reflector& r) {
        Json out = Json::object();
        Reflector inner(Reflector::Mode::Save, out, r.context(), r.Where());
        const_cast<T&>(v).Reflect(inner);
        return out;
    }
};

namespace Detail {
template <class T>
T* GetOn(GameObject& g) {
    return g.GetComponent<T>();
}
template <class T>
const GameObject* OwnerOf(T* p) {
    if (auto* c = dynamic_cast<Component*>(p)) return &c->gameObject();
    return nullptr;
}
} // namespace Detail

// References to objects and components of the same file, by path.
template <class T>
struct Serializer<Ref<T>> {
    static void Read(const Json& j, Ref<T>& v, Reflector& r) {
        if (j.is_null()) {
            v.Reset();
            return;
        }
        if (!j.is_string() && !j.is_object()) {
            r.Fail("expected a reference (an object path), got " + JsonTypeName(j));
            return;
        }
        SerializeContext& ctx = r.context();
        const std::string where = r.Where();
        const Json ref = j;
        auto resolve = ctx.resolveObject;
        ctx.fixups.push_back([&v, ref, where, resolve, &ctx] {
            const std::string key = ref.is_string() ? ref.get<std::string>() : ref.dump();
            GameObject* g = resolve ? resolve(ref) : nullptr;
            if (!g) {
                ctx.Report(where + ": reference to a missing object '" + key + "'");
                return;
            }
            if constexpr (std::is_same_v<T, GameObject>) {
                v = g;
            } else {
                T* c = Detail::GetOn<T>(*g);
                if (!c) {
                    ctx.Report(where + ": object '" + key + "' has no component of the referenced type");
                    return;
                }
                v = c;
            }
        });
    }
    static Json Write(const Ref<T>& v, Reflector& r) {
        T* p = v.Get();
        if (!p || !r.context().referenceOf) return nullptr;
        if constexpr (std::is_same_v<T, GameObject>) {
            return r.context().referenceOf(p);
        } else {
            return r.context().referenceOf(Detail::OwnerOf<T>(p));
        }
    }
};

// Assets by resource path.
template <class T>
struct Serializer<AssetRef<T>> {
    static void Read(const Json& j, AssetRef<T>& v, Reflector& r) {
        if (j.is_null()) {
            v = AssetRef<T>();
            return;
        }
        if (!j.is_string()) {
            r.Fail("expected an asset path, got " + JsonTypeName(j));
            return;
        }
        const auto path = j.get<std::string>();
        if (r.context().checkAssets && !path.empty() && !Resources::Exists<T>(path))
            r.Fail("missing asset '" + path + "'");
        v = AssetRef<T>(path);
    }
    static Json Write(const AssetRef<T>& v, Reflector&) {
        if (v.path().empty()) return nullptr;
        return v.path();
    }
};

} // namespace Engine

#define ENGINE_ENUM_NAMES(E, ...)                                                                              \
    template <>                                                                                                \
    struct Engine::EnumNames<E> {                                                                              \
        static constexpr std::pair<std::string_view, E> values[] = {__VA_ARGS__};                             \
    };

#pragma once
// An event a designer wires up in a scene or prefab file: a list of calls of
// argument-less methods on components of the same file.
//
//   "call": [ { "target": "Tutorial", "component": "Korvane::Tutorial::TutorialEventGenerator",
//               "method": "CarFinishedEvent" } ]
//
// Only methods a type has made callable may be named:
//
//   ENGINE_REGISTER_METHOD(Korvane::Tutorial::TutorialEventGenerator, "CarFinishedEvent",
//                          &Korvane::Tutorial::TutorialEventGenerator::CarFinishedEvent)
//
// A file naming an unknown component type or method, or a target without
// that component, is reported with the file and field when it loads (and by
// `korvane validate`). At run time a call whose target has gone is skipped.

#include <functional>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/core/TypeRegistry.h"
#include "engine/serialize/Reflector.h"

namespace Engine {

// The methods scene events may call, by component type and method name.
class SceneMethods {
public:
    using Finder = std::function<Component*(GameObject&)>;
    using Invoker = std::function<void(Component&)>;

    struct Entry {
        Finder find;
        Invoker invoke;
    };

    template <class T>
    static bool Register(std::string method, void (T::*function)()) {
        return Add(typeid(T), std::move(method), [](GameObject& g) -> Component* { return g.GetComponent<T>(); },
                   [function](Component& c) { (static_cast<T&>(c).*function)(); });
    }

    // Null when the registered type `typeName` has no callable `method`.
    static const Entry* Find(std::string_view typeName, std::string_view method);
    // The callable methods of a registered type, for messages.
    static std::vector<std::string> MethodsOf(std::string_view typeName);

private:
    static bool Add(std::type_index type, std::string method, Finder find, Invoker invoke);
};

struct SceneCall {
    Ref<GameObject> target;
    std::string component;
    std::string method;

    void Reflect(Reflector& r);
};

class SceneEvent {
public:
    std::vector<SceneCall> calls;

    bool HasCalls() const { return !calls.empty(); }
    // Runs every call in order; a call whose target or component is gone is
    // skipped with a warning.
    void Invoke() const;
};

template <>
struct Serializer<SceneEvent> {
    static void Read(const Json& j, SceneEvent& v, Reflector& r) { Serializer<std::vector<SceneCall>>::Read(j, v.calls, r); }
    static Json Write(const SceneEvent& v, Reflector& r) { return Serializer<std::vector<SceneCall>>::Write(v.calls, r); }
};

} // namespace Engine

#define ENGINE_REGISTER_METHOD(T, NAME, FUNCTION)                                                               \
    namespace {                                                                                                 \
    [[maybe_unused]] const bool ENGINE_CONCAT(_engineMethodRegistered, __LINE__) =                              \
        ::Engine::SceneMethods::Register<T>(NAME, FUNCTION);                                                    \
    }

#pragma once
// Names the component and data-asset types that scene, prefab and asset files
// may mention, and makes them by name. Types register themselves with
// ENGINE_REGISTER_TYPE in their own source file; the libraries are linked
// whole so that no registration is dropped.

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace Engine {

class Component;

class TypeRegistry {
public:
    using Factory = std::function<std::unique_ptr<Object>()>;

    struct Entry {
        std::string name;
        std::type_index type;
        Factory make;
        bool isComponent;
    };

    static TypeRegistry& Instance();

    template <class T>
    bool Register(std::string name) {
        return Add(std::move(name), typeid(T),
                   [] {
                       auto made = std::make_unique<T>();
                       if constexpr (std::is_base_of_v<Behaviour, T>) made->SetFrameCalls(FrameCallsOf<T>());
                       return std::unique_ptr<Object>(std::move(made));
                   },
                   std::is_base_of_v<Component, T>);
    }

    const Entry* Find(std::string_view name) const;
    const Entry* Find(std::type_index type) const;
    std::string_view NameOf(std::type_index type) const;
    std::vector<std::string> Names() const;

private:
    bool Add(std::string name, std::type_index type, Factory make, bool isComponent);
    std::map<std::string, Entry, std::less<>> _byName;
    std::map<std::type_index, std::string> _byType;
};

template <class T>
std::string_view TypeNameOf() {
    return TypeRegistry::Instance().NameOf(typeid(T));
}

} // namespace Engine

#define ENGINE_CONCAT_INNER(a, b) a##b
#define ENGINE_CONCAT(a, b) ENGINE_CONCAT_INNER(a, b)
#define ENGINE_REGISTER_TYPE(T, NAME)                                                                           \
    namespace {                                                                                                 \
    [[maybe_unused]] const bool ENGINE_CONCAT(_engineRegistered, __LINE__) =                                    \
        ::Engine::TypeRegistry::Instance().Register<T>(NAME);                                                   \
    }

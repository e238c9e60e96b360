/*
 * Maps names to entries and types to names, so a lookup by type goes through the name to reach its
 * entry.
 */
#include "engine/core/TypeRegistry.h"

#include "engine/core/Log.h"

namespace Engine {

TypeRegistry& TypeRegistry::Instance() {
    // Built on the first call, so static initialisers elsewhere can register types in any order.
    static TypeRegistry registry;
    return registry;
}

bool TypeRegistry::Add(std::string name, std::type_index type, Factory make, bool isComponent) {
    if (_byName.count(name)) {
        Log::Error("Type registered twice: " + name);
        return false;
    }
    // An existing key is left alone: a type added under a second name still maps to its first.
    _byType.emplace(type, name);
    _byName.emplace(name, Entry{name, type, std::move(make), isComponent});
    return true;
}

const TypeRegistry::Entry* TypeRegistry::Find(std::string_view name) const {
    const auto it = _byName.find(name);
    return it == _byName.end() ? nullptr : &it->second;
}

const TypeRegistry::Entry* TypeRegistry::Find(std::type_index type) const {
    const auto it = _byType.find(type);
    return it == _byType.end() ? nullptr : Find(it->second);
}

std::string_view TypeRegistry::NameOf(std::type_index type) const {
    const auto it = _byType.find(type);
    // The view points into the registry's own string; an unknown type gives an empty one.
    return it == _byType.end() ? std::string_view{} : std::string_view{it->second};
}

std::vector<std::string> TypeRegistry::Names() const {
    std::vector<std::string> names;
    for (const auto& [name, entry] : _byName) names.push_back(name);
    return names;
}

} // namespace Engine

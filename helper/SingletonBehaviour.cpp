/*
 * Turns a type into a printable name, taking the registered one first and the demangled C++ name
 * otherwise.
 */
#include "helper/SingletonBehaviour.h"

#include <cstdlib>
#include <memory>

#include <cxxabi.h>

namespace GameHelper::Detail {

std::string SingletonTypeName(std::type_index type) {
    if (const std::string_view registered = Engine::TypeRegistry::Instance().NameOf(type); !registered.empty())
        return std::string(registered);
    int status = 0;
    // The demangler returns a malloc'd buffer, hence free; if it fails, the raw name is returned.
    const std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status),
                                                           std::free);
    return status == 0 && demangled ? std::string(demangled.get()) : std::string(type.name());
}

} // namespace GameHelper::Detail

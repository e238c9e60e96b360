#pragma once
// An object template loaded from "*.prefab.json": the same object form as a
// scene entry (name, tag, layer, active, position, rotation, scale,
// components, children). References inside a prefab are paths relative to
// its root ("." is the root itself).

#include <string>

#include <nlohmann/json.hpp>

#include "engine/core/Object.h"

namespace Engine {

class Prefab : public Object {
public:
    nlohmann::json root;
    std::string resourcePath;
};

} // namespace Engine

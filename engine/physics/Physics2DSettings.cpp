/*
 * Turns the JSON settings document into gravity, solver iterations, the trigger flag and a 32 by
 * 32 bit matrix of which layers touch. Loading keeps the ignored pairs as names, and the matrix is
 * built from them separately, so it can be rebuilt when the project's layers change without
 * reading the document again. Pairs set in memory are kept apart by layer number and laid over the
 * named ones. A generation number rises with each reset and rebuild; a physics world compares it
 * with its own copy to know when to fetch the masks and refilter.
 */
#include "engine/core/JsonLimits.h"
#include "engine/physics/Physics2DSettings.h"

#include <cmath>
#include <fstream>

#include "engine/core/Layers.h"
#include "engine/core/Log.h"
#include "engine/platform/Paths.h"

namespace Engine {
namespace {

// Asked before get<float>(), which throws on a value such as a string.
bool IsFiniteNumber(const nlohmann::json& j) { return JsonLimits::ToFloat(j).has_value(); }

} // namespace

Physics2DSettings& Physics2DSettings::Current() {
    static Physics2DSettings settings = [] {
        Physics2DSettings s;
        s.Reload();
        return s;
    }();
    return settings;
}

void Physics2DSettings::ResetToDefaults() {
    _gravity = {0.0f, -9.81f};
    _velocityIterations = 8;
    _positionIterations = 3;
    _queriesHitTriggers = true;
    _ignoredNames.clear();
    _overrides.clear();
    // The old matrix stays in place; -1 marks it as out of date, so the next matrixGeneration()
    // rebuilds it.
    _resolvedForLayers = -1;
    ++_generation;
}

void Physics2DSettings::Reload() {
    const auto path = Paths::AssetsPath() / "ProjectSettings" / FileName;
    std::ifstream in(path);
    if (!in) {
        ResetToDefaults();
        _source = path.string();
        Log::Warning("Physics settings not found: " + path.string() + "; every layer collides with every layer.");
        return;
    }
    nlohmann::json document;
    try {
        document = JsonLimits::ParseStream(in);
    } catch (const std::exception& e) {
        ResetToDefaults();
        // Kept on failure too, since a later ResolveMatrix names it in its messages.
        _source = path.string();
        Log::Error(path.string() + ": not valid JSON (" + e.what() + "); using the default physics settings.");
        return;
    }
    Load(document, path.string());
}

void Physics2DSettings::Load(const nlohmann::json& document, const std::string& source) {
    // Defaults go in first, so a field that is absent or refused below simply keeps its default.
    ResetToDefaults();
    _source = source;
    if (!document.is_object()) {
        Log::Error(source + ": the physics settings must be a JSON object; using the defaults.");
        return;
    }
    for (const auto& [key, value] : document.items()) {
        if (key == "gravity") {
            if (value.is_array() && value.size() == 2 && IsFiniteNumber(value[0]) && IsFiniteNumber(value[1]))
                _gravity = {value[0].get<float>(), value[1].get<float>()};
            else
                Log::Error(source + ": 'gravity' must be two numbers [x, y]; got " + value.dump() + ".");
        } else if (key == "velocityIterations" || key == "positionIterations") {
            int& target = key == "velocityIterations" ? _velocityIterations : _positionIterations;
            // The range is checked in 64 bits before narrowing: 4294967297 cut to a 32-bit int
            // would pass as 1.
            if (value.is_number_integer() && value.get<int64_t>() >= 1 && value.get<int64_t>() <= 100)
                target = value.get<int>();
            else
                Log::Error(source + ": '" + key + "' must be a whole number from 1 to 100; got " + value.dump() + ".");
        } else if (key == "queriesHitTriggers") {
            if (value.is_boolean()) _queriesHitTriggers = value.get<bool>();
            else Log::Error(source + ": 'queriesHitTriggers' must be true or false; got " + value.dump() + ".");
        } else if (key == "ignore") {
            if (!value.is_array()) {
                Log::Error(source + ": 'ignore' must be a list of layer-name pairs; got " + value.dump() + ".");
                continue;
            }
            for (size_t i = 0; i < value.size(); ++i) {
                const auto& pair = value[i];
                if (!pair.is_array() || pair.size() != 2 || !pair[0].is_string() || !pair[1].is_string()) {
                    Log::Error(source + ": ignore[" + std::to_string(i) + "] must be two layer names; got " +
                               pair.dump() + ".");
                    continue;
                }
                // The index counts refused entries too, so messages point at the entry's real
                // place in the list.
                _ignoredNames.push_back({i, pair[0].get<std::string>(), pair[1].get<std::string>()});
            }
        } else {
            Log::Warning(source + ": unknown physics setting '" + key + "' ignored.");
        }
    }
    ResolveMatrix();
}

void Physics2DSettings::ResolveMatrix() {
    // Starts with every pair touching, then clears bits. Ignoring layers 8 and 9 clears bit 9 of
    // row 8 and bit 8 of row 9, so a lookup from either side agrees.
    _matrix.fill(0xFFFFFFFFu);
    _resolvedForLayers = ProjectSettings::Generation();
    for (const auto& pair : _ignoredNames) {
        const int a = LayerMask::NameToLayer(pair.a);
        const int b = LayerMask::NameToLayer(pair.b);
        for (const auto& [name, layer] : {std::pair{pair.a, a}, std::pair{pair.b, b}})
            if (layer < 0)
                Log::Error(_source + ": ignore[" + std::to_string(pair.index) + "] names the layer '" + name +
                           "', which the project does not define.");
        if (a < 0 || b < 0) continue;
        _matrix[static_cast<size_t>(a)] &= ~(1u << b);
        _matrix[static_cast<size_t>(b)] &= ~(1u << a);
    }
    // Applied after the named pairs so they win: an override of false makes a pair touch again
    // even if the document ignores it.
    for (const auto& [pair, ignore] : _overrides) {
        const auto [a, b] = pair;
        if (ignore) {
            _matrix[static_cast<size_t>(a)] &= ~(1u << b);
            _matrix[static_cast<size_t>(b)] &= ~(1u << a);
        } else {
            _matrix[static_cast<size_t>(a)] |= 1u << b;
            _matrix[static_cast<size_t>(b)] |= 1u << a;
        }
    }
    ++_generation;
}

int Physics2DSettings::matrixGeneration() {
    // Layers may have been renamed or renumbered since the last build, so the names are looked up
    // again before the number is handed out.
    if (_resolvedForLayers != ProjectSettings::Generation()) ResolveMatrix();
    return _generation;
}

uint32_t Physics2DSettings::CollisionMask(int layer) {
    matrixGeneration();
    // A layer out of range gets an empty mask, touching nothing.
    if (layer < 0 || layer > 31) return 0;
    return _matrix[static_cast<size_t>(layer)];
}

bool Physics2DSettings::GetIgnoreLayerCollision(int a, int b) {
    // Checked here because shifting by 32 or more is undefined, and because the empty mask of a
    // bad `a` would read as ignored.
    if (a < 0 || a > 31 || b < 0 || b > 31) return false;
    return (CollisionMask(a) & (1u << b)) == 0;
}

void Physics2DSettings::IgnoreLayerCollision(int a, int b, bool ignore) {
    if (a < 0 || a > 31 || b < 0 || b > 31) {
        Log::Error("IgnoreLayerCollision: layers must be between 0 and 31; got " + std::to_string(a) + " and " +
                   std::to_string(b) + ".");
        return;
    }
    // Ordering the key makes (9, 8) and (8, 9) one entry, so the latest call replaces the earlier
    // one.
    _overrides[{std::min(a, b), std::max(a, b)}] = ignore;
    ResolveMatrix();
}

} // namespace Engine

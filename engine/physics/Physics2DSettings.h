#pragma once
// The project's 2D physics settings, from "ProjectSettings/Physics2DSettings.json"
// under the assets folder, read on first use:
//
//   {
//     "gravity": [0, -9.81],          // world gravity (bodies scale it by gravityScale)
//     "velocityIterations": 8,        // solver iterations per step
//     "positionIterations": 3,
//     "queriesHitTriggers": true,     // whether casts and overlaps report triggers
//     "ignore": [                     // layer pairs that never touch (by layer name);
//       ["CarCollisionLayer1", "CarCollisionLayer2"]   // every other pair does
//     ]
//   }
//
// A layer ignoring itself is written ["A", "A"]. The ignore list applies to
// solid contacts and to triggers alike. Names are looked up in the project's
// layers (TagsAndLayers.json) and looked up again when those change. A missing
// file leaves the defaults above with no ignored pair; a broken field is
// reported with the file and field and keeps its default.

#include <array>
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Math.h"

namespace Engine {

class Physics2DSettings {
public:
    // The settings every physics world uses; loaded from the assets folder
    // the first time they are needed.
    static Physics2DSettings& Current();

    // Reads the file again from the assets folder, dropping changes made in
    // memory (IgnoreLayerCollision, SetGravity, ...).
    void Reload();
    // Replaces the settings with those of a JSON document; `source` names it
    // in messages. Fields the document lacks take their defaults.
    void Load(const nlohmann::json& document, const std::string& source);
    void ResetToDefaults();

    Vector2 gravity() const { return _gravity; }
    void SetGravity(Vector2 g) { _gravity = g; }
    int velocityIterations() const { return _velocityIterations; }
    int positionIterations() const { return _positionIterations; }
    bool queriesHitTriggers() const { return _queriesHitTriggers; }
    void SetQueriesHitTriggers(bool v) { _queriesHitTriggers = v; }

    // Bit b of layer a's mask is set when layers a and b touch.
    uint32_t CollisionMask(int layer);
    bool GetIgnoreLayerCollision(int a, int b);
    // In memory only, until the next Reload; both orders of the pair.
    void IgnoreLayerCollision(int a, int b, bool ignore);

    // Changes whenever the collision matrix may have changed, so worlds know
    // to refilter their colliders.
    int matrixGeneration();

    static constexpr const char* FileName = "Physics2DSettings.json";

private:
    void ResolveMatrix();

    Vector2 _gravity{0.0f, -9.81f};
    int _velocityIterations = 8;
    int _positionIterations = 3;
    bool _queriesHitTriggers = true;
    std::string _source;
    struct IgnoredPair {
        size_t index; // place in the file's list, for messages
        std::string a, b;
    };
    std::vector<IgnoredPair> _ignoredNames;
    std::map<std::pair<int, int>, bool> _overrides; // (low, high) -> ignore
    std::array<uint32_t, 32> _matrix{};
    int _resolvedForLayers = -1; // ProjectSettings generation the matrix was built from
    int _generation = 0;
};

} // namespace Engine

#pragma once
// Named physics layers (0..31) and tags, from the project settings file
// "ProjectSettings/TagsAndLayers.json" under the assets folder:
//   { "tags": ["Vehicle", ...], "layers": { "0": "Default", "8": "CarCollisionLayer1", ... } }
// Which layers collide with which is the physics settings' business.

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {

struct LayerMask {
    int value = 0;

    LayerMask() = default;
    constexpr explicit LayerMask(int bits) : value(bits) {}
    bool Contains(int layer) const { return layer >= 0 && layer < 32 && (value & (1 << layer)) != 0; }
    friend bool operator==(LayerMask a, LayerMask b) { return a.value == b.value; }

    // -1 when no layer has that name.
    static int NameToLayer(std::string_view name);
    // "" for an unnamed layer.
    static std::string LayerToName(int layer);
    // Mask of the named layers; unknown names add nothing.
    static LayerMask GetMask(std::initializer_list<std::string_view> names);
    static LayerMask GetMask(const std::vector<std::string>& names);
};

class ProjectSettings {
public:
    static const std::vector<std::string>& Tags();
    static bool IsKnownTag(std::string_view tag);
    static const std::string& LayerName(int layer);
    // Bumped whenever the settings are (re)loaded, so caches can notice.
    static int Generation();
    // Reads the settings again from the assets folder.
    static void Reload();
    // Replaces the settings in memory (tests).
    static void Set(std::vector<std::string> tags, std::vector<std::pair<int, std::string>> layers);
};

} // namespace Engine

/*
 * Holds the tag list and the 32 layer names in one process-wide Settings object and answers
 * lookups from it. The queries go through Loaded(), which reads the project file on first use,
 * while Reload reads it again and Set replaces the contents without touching the file. Both ways
 * of filling it finish with ApplyBuiltIns and raise the generation number.
 */
#include "engine/core/JsonLimits.h"
#include "engine/core/Layers.h"

#include <algorithm>
#include <array>
#include <fstream>

#include <nlohmann/json.hpp>

#include "engine/core/AssetText.h"
#include "engine/core/Log.h"

namespace Engine {
namespace {

struct Settings {
    bool loaded = false;
    // Starts at 0 and the first load makes it 1, so a cache that begins with 0 sees that load as a
    // change.
    int generation = 0;
    std::vector<std::string> tags;
    std::array<std::string, 32> layers;
};

Settings& State() {
    static Settings s;
    return s;
}

// Must run after the lists are filled: slot 0 gets its name only if still empty, and just the
// missing tags are appended, behind those already there.
void ApplyBuiltIns(Settings& s) {
    // The built-in layer and tags exist whatever the file says.
    if (s.layers[0].empty()) s.layers[0] = "Default";
    for (const char* t : {"Untagged", "MainCamera", "Player", "EditorOnly", "Respawn", "Finish", "GameController"})
        if (std::find(s.tags.begin(), s.tags.end(), t) == s.tags.end()) s.tags.emplace_back(t);
}

void Load(Settings& s) {
    // Set before reading, so a missing or broken file is reported once and not tried again at each
    // query; Reload tries again.
    s.loaded = true;
    ++s.generation;
    s.tags.clear();
    s.layers = {};
    std::string path;
    const auto text = AssetText::Read("ProjectSettings/TagsAndLayers.json", &path);
    if (!text) {
        Log::Warning("Project settings not found: " + path);
        ApplyBuiltIns(s);
        return;
    }
    // What was read before an exception stays. With a layer key such as "abc", std::stoi throws,
    // the tags are already in place and the remaining layers are skipped.
    try {
        const auto json = JsonLimits::Parse(*text);
        const auto tags = json.value("tags", nlohmann::json::array());
        for (const auto& t : tags) s.tags.push_back(t.get<std::string>());
        const auto layers = json.value("layers", nlohmann::json::object());
        for (const auto& [key, value] : layers.items()) {
            const int index = std::stoi(key);
            if (index < 0 || index > 31) {
                Log::Error(path + ": layer index " + key + " is outside 0..31");
                continue;
            }
            s.layers[static_cast<size_t>(index)] = value.get<std::string>();
        }
    } catch (const std::exception& e) {
        Log::Error(path + ": " + e.what());
    }
    ApplyBuiltIns(s);
}

Settings& Loaded() {
    Settings& s = State();
    if (!s.loaded) Load(s);
    return s;
}

} // namespace

// Unnamed slots are skipped, so "" gives -1 and not the first free slot. If two layers share a
// name, the lower index wins.
int LayerMask::NameToLayer(std::string_view name) {
    const auto& layers = Loaded().layers;
    for (size_t i = 0; i < layers.size(); ++i)
        if (!layers[i].empty() && layers[i] == name) return static_cast<int>(i);
    return -1;
}

std::string LayerMask::LayerToName(int layer) { return ProjectSettings::LayerName(layer); }

LayerMask LayerMask::GetMask(std::initializer_list<std::string_view> names) {
    LayerMask mask;
    // Layers 0 and 8 give 1 | 256 = 257.
    for (auto n : names)
        if (const int l = NameToLayer(n); l >= 0) mask.value |= 1 << l;
    return mask;
}

LayerMask LayerMask::GetMask(const std::vector<std::string>& names) {
    LayerMask mask;
    for (const auto& n : names)
        if (const int l = NameToLayer(n); l >= 0) mask.value |= 1 << l;
    return mask;
}

const std::vector<std::string>& ProjectSettings::Tags() { return Loaded().tags; }

bool ProjectSettings::IsKnownTag(std::string_view tag) {
    const auto& tags = Tags();
    return std::find(tags.begin(), tags.end(), tag) != tags.end();
}

const std::string& ProjectSettings::LayerName(int layer) {
    // The function returns a reference, so the out-of-range answer needs a string that outlives
    // the call.
    static const std::string none;
    if (layer < 0 || layer > 31) return none;
    return Loaded().layers[static_cast<size_t>(layer)];
}

int ProjectSettings::Generation() { return Loaded().generation; }

void ProjectSettings::Reload() { Load(State()); }

void ProjectSettings::Set(std::vector<std::string> tags, std::vector<std::pair<int, std::string>> layers) {
    Settings& s = State();
    // Keeps the next query from loading the file over these values. Indices outside 0..31 are
    // dropped silently, and for a repeated index the last name stays.
    s.loaded = true;
    ++s.generation;
    s.tags = std::move(tags);
    s.layers = {};
    for (auto& [i, n] : layers)
        if (i >= 0 && i < 32) s.layers[static_cast<size_t>(i)] = n;
    ApplyBuiltIns(s);
}

} // namespace Engine

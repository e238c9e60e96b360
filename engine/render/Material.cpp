/*
 * Implements a material's property lookups, its copy and the test for drawing alike, and loads
 * materials from ".mat.json" files. The loader fills a new Material through the same setters other
 * code uses, and any failure it reports is a null asset with a message.
 */
#include "engine/core/JsonLimits.h"
#include "engine/render/Material.h"

#include <fstream>

#include <nlohmann/json.hpp>

#include "engine/platform/Resources.h"

namespace Engine {

float Material::GetFloat(const std::string& name) const {
    const auto it = _floats.find(name);
    return it == _floats.end() ? 0.0f : it->second;
}

Color Material::GetColor(const std::string& name) const {
    const auto it = _colors.find(name);
    // An unset colour reads as white, which leaves a tint unchanged; HasProperty tells unset from
    // white.
    return it == _colors.end() ? Colors::White : it->second;
}

std::shared_ptr<Material> Material::Clone() const {
    // The property maps are copied by value, but the texture pointer is shared, so both materials
    // sample the same Texture object.
    auto copy = std::make_shared<Material>(_shader);
    copy->_floats = _floats;
    copy->_colors = _colors;
    copy->_mainTexture = _mainTexture;
    copy->SetName(name() + " (Instance)");
    return copy;
}

bool Material::SameDrawState(const Material& other) const {
    if (this == &other) return true;
    if (_shader != other._shader || _mainTexture != other._mainTexture || _floats != other._floats) return false;
    auto a = _colors.begin(), b = other._colors.begin();
    // Both maps are sorted by name, so one parallel walk compares them, stepping over "_Color" on
    // either side. {_Color, _Glow} and {_Glow} match if their _Glow values are equal.
    while (true) {
        while (a != _colors.end() && a->first == "_Color") ++a;
        while (b != other._colors.end() && b->first == "_Color") ++b;
        // Alike only if both ran out together; a property left over on one side is a difference,
        // even when it holds the default white.
        if (a == _colors.end() || b == other._colors.end()) return a == _colors.end() && b == other._colors.end();
        if (a->first != b->first || a->second != b->second) return false;
        ++a;
        ++b;
    }
}

namespace {
// "*.mat.json": { "shader": "Sprites/Default", "floats": {"_Inverted": 0}, "colors": {"_Color": [1,1,1,1]},
//                 "texture": "sprites/effects/shadow.png" }
Resources::LoadResult LoadMaterial(const std::filesystem::path& file, const std::string&) {
    std::ifstream in(file);
    if (!in) return {nullptr, "cannot read the file"};
    nlohmann::json j;
    try {
        j = JsonLimits::ParseStream(in);
    } catch (const std::exception& e) {
        return {nullptr, std::string("not valid JSON: ") + e.what()};
    }
    auto m = std::make_shared<Material>(j.value("shader", std::string("Sprites/Default")));
    // Cuts at the first dot, so "shadow.mat.json" is named "shadow".
    m->SetName(file.filename().string().substr(0, file.filename().string().find('.')));
    try {
        const auto floats = j.value("floats", nlohmann::json::object());
        for (const auto& [k, v] : floats.items()) m->SetFloat(k, JsonLimits::RequireFloat(v, "floats." + k));
        const auto colors = j.value("colors", nlohmann::json::object());
        for (const auto& [k, v] : colors.items()) {
            const auto a = JsonLimits::RequireFloats(v, "colors." + k);
            if (a.size() < 3 || a.size() > 4) return {nullptr, "colour '" + k + "' needs 3 or 4 numbers"};
            // Three numbers mean an opaque colour: [1, 0, 0] becomes (1, 0, 0, 1).
            m->SetColor(k, Color(a[0], a[1], a[2], a.size() == 4 ? a[3] : 1.0f));
        }
        if (j.contains("texture") && !j["texture"].is_null()) {
            const auto tex = j["texture"].get<std::string>();
            // Checked first so that a wrong path fails this material with a message naming the
            // texture.
            if (!Resources::Exists<Texture>(tex)) return {nullptr, "texture '" + tex + "' not found"};
            m->SetMainTexture(Resources::Load<Texture>(tex));
        }
    } catch (const std::exception& e) {
        return {nullptr, std::string("bad property: ") + e.what()};
    }
    return {m, ""};
}
} // namespace

ENGINE_REGISTER_ASSET(Material, (std::vector<std::string>{".mat.json"}), LoadMaterial)

} // namespace Engine

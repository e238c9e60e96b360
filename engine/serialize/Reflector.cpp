/*
 * Reports load problems, runs postponed reference look-ups, flags unknown keys, and converts
 * colours and layer masks between JSON and values. During a load, Field() finds a key, adds its
 * name to the path and hands the value to a Serializer, whose Fail() joins that path to the place
 * and passes the text to the shared SerializeContext. CheckUnknown() has to come after the fields
 * are declared, and RunFixups() once the referenced objects exist. Static initialisation also
 * installs a reader that takes data assets through the same steps.
 */
#include "engine/serialize/Reflector.h"

#include <algorithm>
#include <cstdio>

#include "engine/core/Log.h"

namespace Engine {

void SerializeContext::Report(const std::string& message) const {
    if (errors) errors->push_back(message);
    else Log::Warning(message);
}

void SerializeContext::RunFixups() {
    // Fix-ups may queue more (nested prefab instances); run until none are left.
    while (!fixups.empty()) {
        // Moved out first: a fix-up that pushes onto fixups while it is being walked could
        // reallocate the vector under the loop.
        auto pending = std::move(fixups);
        fixups.clear();
        for (auto& f : pending) f();
    }
}

// Node and context are held by reference, so both must outlive the reflector.
Reflector::Reflector(Mode mode, Json& node, SerializeContext& context, std::string where)
    : _mode(mode), _node(node), _context(context), _where(std::move(where)) {}

// Load mode never writes through _node.
Reflector::Reflector(const Json& node, SerializeContext& context, std::string where, std::string_view skipKey)
    : _mode(Mode::Load), _node(const_cast<Json&>(node)), _context(context), _where(std::move(where)),
      _skipKey(skipKey) {}

std::string Reflector::Where() const {
    if (_path.empty()) return _where;
    std::string field;
    for (const auto& p : _path) {
        // An index joins without a dot: the parts "Points" and "[2]" give "Points[2]", while "a"
        // and "b" give "a.b".
        if (!field.empty() && p.front() != '[') field += '.';
        field += p;
    }
    return _where + " field '" + field + "'";
}

void Reflector::Fail(const std::string& message) { _context.Report(Where() + ": " + message); }

void Reflector::CheckUnknown(std::initializer_list<std::string_view> reserved) {
    if (_mode != Mode::Load || !_node.is_object()) return;
    for (const auto& [key, value] : _node.items()) {
        // Matched by address, as Field() stored pointers to the values it found; the node must not
        // change in between. A key skipped through _skipKey was never stored, so the caller has to
        // list it as reserved.
        if (std::find(_visited.begin(), _visited.end(), &value) != _visited.end()) continue;
        bool isReserved = false;
        for (auto r : reserved) isReserved = isReserved || r == key;
        if (!isReserved) _context.Report(_where + ": unknown field '" + key + "'");
    }
}

std::string JsonTypeName(const Json& j) {
    switch (j.type()) {
    case Json::value_t::null: return "null";
    case Json::value_t::boolean: return "a true/false value";
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned: return "a whole number";
    case Json::value_t::number_float: return "a number";
    case Json::value_t::string: return "a text";
    case Json::value_t::array: return "a list";
    case Json::value_t::object: return "an object";
    default: return "a value of another kind";
    }
}

namespace {
bool ParseHexColor(const std::string& text, glm::vec4& out) {
    if (text.size() != 7 && text.size() != 9) return false;
    if (text[0] != '#') return false;
    // Alpha starts at 255, so the three pairs of "#FF8000" give 255, 128, 0 and an opaque colour.
    unsigned parts[4] = {0, 0, 0, 255};
    for (size_t i = 0; i < (text.size() - 1) / 2; ++i) {
        unsigned value = 0;
        for (size_t k = 0; k < 2; ++k) {
            const char c = text[1 + i * 2 + k];
            value <<= 4;
            if (c >= '0' && c <= '9') value |= static_cast<unsigned>(c - '0');
            else if (c >= 'a' && c <= 'f') value |= static_cast<unsigned>(c - 'a' + 10);
            else if (c >= 'A' && c <= 'F') value |= static_cast<unsigned>(c - 'A' + 10);
            else return false;
        }
        parts[i] = value;
    }
    out = {parts[0] / 255.0f, parts[1] / 255.0f, parts[2] / 255.0f, parts[3] / 255.0f};
    return true;
}
} // namespace

void Serializer<glm::vec4>::Read(const Json& j, glm::vec4& v, Reflector& r) {
    if (j.is_string()) {
        if (!ParseHexColor(j.get<std::string>(), v)) r.Fail("expected a colour '#RRGGBB' or '#RRGGBBAA', got '" + j.get<std::string>() + "'");
        return;
    }
    if (!j.is_array() || j.size() < 3 || j.size() > 4) {
        r.Fail("expected a colour: [r, g, b], [r, g, b, a] or '#RRGGBBAA', got " + JsonTypeName(j));
        return;
    }
    // A list of three gets alpha 1, not the alpha the field held before. The field itself is set
    // only after all the numbers were read, so a bad one leaves it as it was.
    glm::vec4 out{0, 0, 0, 1};
    for (size_t i = 0; i < j.size(); ++i) {
        const auto value = JsonLimits::ToFloat(j[i]);
        if (!value) {
            r.Fail(j[i].is_number() ? JsonLimits::Shown(j[i]) + " is out of range for a real number"
                                    : "expected numbers in the colour, got " + JsonTypeName(j[i]));
            return;
        }
        out[static_cast<glm::length_t>(i)] = *value;
    }
    v = out;
}

Json Serializer<glm::vec4>::Write(const glm::vec4& v, Reflector&) { return Json::array({v.r, v.g, v.b, v.a}); }

void Serializer<LayerMask>::Read(const Json& j, LayerMask& v, Reflector& r) {
    if (j.is_number_integer()) {
        const auto value = JsonLimits::ToInt(j);
        if (!value) r.Fail(JsonLimits::Shown(j) + " is out of range for a layer mask");
        else v.value = *value;
        return;
    }
    if (!j.is_array()) {
        r.Fail("expected a list of layer names, got " + JsonTypeName(j));
        return;
    }
    LayerMask mask;
    for (const auto& e : j) {
        if (!e.is_string()) {
            r.Fail("expected layer names, got " + JsonTypeName(e));
            // A bad entry is reported and passed over; the other names still make up the mask,
            // which replaces the old one.
            continue;
        }
        const int layer = LayerMask::NameToLayer(e.get<std::string>());
        if (layer < 0) r.Fail("unknown layer '" + e.get<std::string>() + "'");
        else mask.value |= 1 << layer;
    }
    v = mask;
}

Json Serializer<LayerMask>::Write(const LayerMask& v, Reflector&) {
    Json names = Json::array();
    for (int i = 0; i < 32; ++i) {
        if (!(v.value & (1 << i))) continue;
        const std::string name = LayerMask::LayerToName(i);
        // One unnamed bit turns the whole mask into a number, since a list of names would lose
        // that bit. With bits 0 and 9 set and 9 unnamed, 513 is written, which Read() takes back
        // as bits.
        if (name.empty()) return v.value; // unnamed bits: keep the number
        names.push_back(name);
    }
    return names;
}

namespace {

// Data assets (level data, spawn tables, settings) get their fields through
// the same declarations that scenes use.
const bool kDataAssetFields = [] {
    // The initialiser of the constant runs this call; its value serves only to give the lambda
    // something to initialise.
    Resources::SetFieldReader([](ScriptableObject& asset, Json& file, const std::string& where,
                                 std::vector<std::string>& errors) {
        SerializeContext ctx;
        ctx.file = where;
        ctx.errors = &errors;
        Reflector r(Reflector::Mode::Load, file, ctx, where + ": asset '" + file["type"].get<std::string>() + "'");
        asset.Reflect(r);
        r.CheckUnknown({"type"});
        // Fix-ups capture ctx by reference, so they have to run before it goes out of scope. No
        // resolveObject is set here: a reference to an object that is not null is reported as
        // missing.
        ctx.RunFixups();
    });
    return true;
}();

} // namespace

} // namespace Engine

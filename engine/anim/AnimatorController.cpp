/*
 * Turns controller JSON into a shared AnimatorController and provides the lookups and sampling
 * that work on the result. The asset loader, Parse, ParseText and the validator check all end up
 * in ControllerReader, which appends problems to the caller's error list and keeps reading, then
 * returns null if the list has grown. Order matters there: parameters are read before layers, and
 * a layer's state names before its transitions, because names are turned into vector indices as
 * soon as they are met. Names are matched through their StringToHash values, so a hash clash
 * between two names is refused as an error too. The sampling methods lean on what the reader
 * enforces, such as key times in rising order.
 */
#include "engine/core/JsonLimits.h"
#include "engine/anim/AnimatorController.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <initializer_list>
#include <sstream>

#include "engine/anim/AnimatorHash.h"
#include "engine/platform/Resources.h"
#include "engine/serialize/Validator.h"

namespace Engine {

using Json = nlohmann::json;

namespace {

// Words a JSON value's type for the "got ..." part of error messages. The tests run down to
// objects, which are what is left at the end.
std::string Kind(const Json& j) {
    if (j.is_null()) return "null";
    if (j.is_boolean()) return "true/false";
    if (j.is_number()) return "a number";
    if (j.is_string()) return "a text";
    if (j.is_array()) return "a list";
    return "an object";
}

// Finite and within a float: converting anything else is undefined.
bool FiniteNumber(const Json& j) { return JsonLimits::ToFloat(j).has_value(); }

// Returns -1 for a character that is not a hex digit, so the caller can test for a negative value.
// Both letter cases work: 'b' and 'B' give 11.
int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// "#RRGGBB" or "#RRGGBBAA".
bool ParseHexColor(const std::string& text, glm::vec4& out) {
    // The length test comes first, so text[0] exists and the loop below stays inside the string.
    if ((text.size() != 7 && text.size() != 9) || text[0] != '#') return false;
    // Alpha starts at 1, which leaves a six-digit colour opaque.
    glm::vec4 c{0, 0, 0, 1};
    // Seven characters give (7 - 1) / 2 = 3 channels and nine give 4. Channel k has its digits at
    // 1 + 2k and 2 + 2k, so blue (k = 2) is read from positions 5 and 6.
    for (size_t k = 0; k < (text.size() - 1) / 2; ++k) {
        const int hi = HexDigit(text[1 + 2 * k]);
        const int lo = HexDigit(text[2 + 2 * k]);
        if (hi < 0 || lo < 0) return false;
        // For the digits "80" this is 8 * 16 + 0 = 128, and 128 / 255 is about 0.502.
        c[static_cast<glm::length_t>(k)] = static_cast<float>(hi * 16 + lo) / 255.0f;
    }
    // Written only once all digits have passed, so a malformed text leaves the caller's colour as
    // it was.
    out = c;
    return true;
}

// Pairs a spelling used in the file with its enumerator. Lookup and NamesOf share these tables, so
// the choices listed in an error message are exactly the ones accepted.
template <class E>
struct Named {
    std::string_view name;
    E value;
};

// Spellings are compared exactly, so "float" is not accepted for "Float". A type added to the enum
// needs a row here and a case in the 'default' switch of ReadParameters.
constexpr Named<AnimatorController::ParameterType> kParameterTypes[] = {
    {"Float", AnimatorController::ParameterType::Float},
    {"Int", AnimatorController::ParameterType::Int},
    {"Bool", AnimatorController::ParameterType::Bool},
    {"Trigger", AnimatorController::ParameterType::Trigger},
};
// A new mode also needs a place in the `fits` test of ReadCondition, or it will be refused for all
// parameter types.
constexpr Named<AnimatorController::ConditionMode> kConditionModes[] = {
    {"If", AnimatorController::ConditionMode::If},           {"IfNot", AnimatorController::ConditionMode::IfNot},
    {"Greater", AnimatorController::ConditionMode::Greater}, {"Less", AnimatorController::ConditionMode::Less},
    {"Equals", AnimatorController::ConditionMode::Equals},   {"NotEqual", AnimatorController::ConditionMode::NotEqual},
};
// The property decides how a key's value is read in ReadKeyValue and whether Track::Sample blends
// or holds it.
constexpr Named<AnimatorController::TrackProperty> kTrackProperties[] = {
    {"sprite", AnimatorController::TrackProperty::Sprite},
    {"color", AnimatorController::TrackProperty::Color},
    {"scale", AnimatorController::TrackProperty::Scale},
    {"position", AnimatorController::TrackProperty::Position},
    {"rotation", AnimatorController::TrackProperty::Rotation},
    {"active", AnimatorController::TrackProperty::Active},
};

// Joins the names in table order, for example "Float, Int, Bool, Trigger".
template <class E, size_t N>
std::string NamesOf(const Named<E> (&table)[N]) {
    std::string out;
    for (const auto& n : table) out += (out.empty() ? "" : ", ") + std::string(n.name);
    return out;
}

// On a miss `out` is left alone, so the caller's value keeps the default it was declared with.
template <class E, size_t N>
bool Lookup(const Named<E> (&table)[N], const std::string& name, E& out) {
    for (const auto& n : table)
        if (n.name == name) {
            out = n.value;
            return true;
        }
    return false;
}

} // namespace

// Reads one controller file, collecting every problem with its place.
class ControllerReader {
public:
    // The error list is held by reference and must outlive the reader; the two strings are taken
    // over by the reader itself.
    ControllerReader(std::string where, std::vector<std::string>& errors, std::string resourcePath = "")
        : _where(std::move(where)), _errors(errors), _resourcePath(std::move(resourcePath)) {}

    // Returns a controller only when this call added no problem. A partly filled one is dropped,
    // so callers never see unresolved indices such as a destination of -1.
    std::shared_ptr<AnimatorController> Read(const Json& file) {
        auto c = std::make_shared<AnimatorController>();
        c->_resourcePath = _resourcePath;
        if (!file.is_object()) {
            Fail("", "a controller file must hold one object, got " + Kind(file));
            return nullptr;
        }
        // The caller's list may already hold problems from other files, so success is judged by
        // growth and not by the list being empty.
        const size_t before = _errors.size();
        CheckKeys(file, {"name", "parameters", "layers"}, "");
        // This has to come before the layers, because ReadCondition looks parameters up in
        // c._parameters.
        if (const auto it = file.find("parameters"); it != file.end()) ReadParameters(*it, *c);
        const auto layers = file.find("layers");
        if (layers == file.end() || !layers->is_array() || layers->empty()) {
            Fail("", "'layers' must be a list of at least one layer");
        } else {
            for (size_t i = 0; i < layers->size(); ++i) ReadLayer((*layers)[i], i, *c);
        }
        return _errors.size() == before ? c : nullptr;
    }

private:
    // Records the problem and returns normally; it does not stop the reading. Each caller must
    // then skip the item or go on with a value the later steps can handle.
    void Fail(const std::string& context, const std::string& message) {
        _errors.push_back(_where + ": " + (context.empty() ? "" : context + ": ") + message);
    }

    // Makes a misspelt field an error instead of silently leaving its default in force: "lenght"
    // is reported. `obj` must already be known to be an object, because key() works only on object
    // iterators.
    void CheckKeys(const Json& obj, std::initializer_list<std::string_view> allowed, const std::string& context) {
        for (auto it = obj.begin(); it != obj.end(); ++it)
            if (std::find(allowed.begin(), allowed.end(), it.key()) == allowed.end())
                Fail(context, "unknown field '" + it.key() + "'");
    }

    // False means absent or of the wrong type, and `out` then keeps its old value. An empty text
    // counts as present and returns true, so callers that need a non-empty name test for that
    // themselves.
    bool Text(const Json& obj, const char* key, std::string& out, const std::string& context, bool required) {
        const auto it = obj.find(key);
        if (it == obj.end()) {
            if (required) Fail(context, std::string("'") + key + "' is missing");
            return false;
        }
        if (!it->is_string()) {
            Fail(context, std::string("'") + key + "' must be a text, got " + Kind(*it));
            return false;
        }
        out = it->get<std::string>();
        return true;
    }

    // Same contract as Text: on false `out` is unchanged, so an omitted optional field keeps the
    // struct's default. The FiniteNumber test must stay ahead of get<float>(), which would
    // otherwise convert out-of-range values.
    bool Number(const Json& obj, const char* key, float& out, const std::string& context, bool required = false) {
        const auto it = obj.find(key);
        if (it == obj.end()) {
            if (required) Fail(context, std::string("'") + key + "' is missing");
            return false;
        }
        if (!FiniteNumber(*it)) {
            Fail(context, std::string("'") + key + "' must be a number, got " + Kind(*it));
            return false;
        }
        out = it->get<float>();
        return true;
    }

    // Accepts real JSON booleans only; 0, 1 or "true" are reported. There is no `required`
    // argument because the flags read with it all have defaults.
    bool Flag(const Json& obj, const char* key, bool& out, const std::string& context) {
        const auto it = obj.find(key);
        if (it == obj.end()) return false;
        if (!it->is_boolean()) {
            Fail(context, std::string("'") + key + "' must be true or false, got " + Kind(*it));
            return false;
        }
        out = it->get<bool>();
        return true;
    }

    void ReadParameters(const Json& list, AnimatorController& c) {
        if (!list.is_array()) {
            Fail("", "'parameters' must be a list, got " + Kind(list));
            return;
        }
        for (size_t i = 0; i < list.size(); ++i) {
            const Json& p = list[i];
            std::string context = "parameter " + std::to_string(i);
            if (!p.is_object()) {
                Fail(context, "expected an object, got " + Kind(p));
                continue;
            }
            AnimatorController::Parameter param;
            // Without a name there is no id to store or compare, so the rest of the entry is
            // skipped.
            if (!Text(p, "name", param.name, context, true)) continue;
            // From here messages name the parameter instead of giving its position in the list.
            context = "parameter '" + param.name + "'";
            if (param.name.empty()) Fail(context, "the name is empty");
            CheckKeys(p, {"name", "type", "default"}, context);
            std::string type;
            if (Text(p, "type", type, context, true) && !Lookup(kParameterTypes, type, param.type))
                Fail(context, "unknown type '" + type + "' (one of: " + NamesOf(kParameterTypes) + ")");
            // 'default' is judged by param.type, so the type must have been read first: 1.5 suits
            // a Float but is not a whole number for an Int.
            if (const auto d = p.find("default"); d != p.end()) {
                switch (param.type) {
                case AnimatorController::ParameterType::Float:
                    if (FiniteNumber(*d)) param.defaultFloat = d->get<float>();
                    else Fail(context, "'default' must be a number, got " + Kind(*d));
                    break;
                case AnimatorController::ParameterType::Int:
                    if (const auto v = JsonLimits::ToInt(*d)) param.defaultInt = *v;
                    else Fail(context, "'default' must be a whole number, got " + Kind(*d));
                    break;
                case AnimatorController::ParameterType::Bool:
                    if (d->is_boolean()) param.defaultBool = d->get<bool>();
                    else Fail(context, "'default' must be true or false, got " + Kind(*d));
                    break;
                case AnimatorController::ParameterType::Trigger: Fail(context, "a trigger has no 'default'"); break;
                }
            }
            param.id = StringToHash(param.name);
            // Equal names give equal ids, so one comparison finds both repeats and hash clashes;
            // comparing the names merely picks the message. Either case would make FindParameter
            // unable to reach the later entry.
            for (const auto& other : c._parameters)
                if (other.id == param.id)
                    Fail(context, other.name == param.name ? "declared twice"
                                                          : "has the same id as parameter '" + other.name + "'");
            // Stored even after a problem, so conditions that name this parameter do not raise a
            // further "no parameter named" error.
            c._parameters.push_back(std::move(param));
        }
    }

    // Works in two passes over the states, then resolves the default state and the any-state
    // transitions, which also need the full list of names.
    void ReadLayer(const Json& j, size_t index, AnimatorController& c) {
        std::string context = "layer " + std::to_string(index);
        if (!j.is_object()) {
            Fail(context, "expected an object, got " + Kind(j));
            return;
        }
        AnimatorController::Layer layer;
        if (!Text(j, "name", layer.name, context, true)) return;
        context = "layer '" + layer.name + "'";
        CheckKeys(j, {"name", "defaultState", "states", "anyStateTransitions"}, context);
        for (const auto& other : c._layers)
            if (other.name == layer.name) Fail(context, "declared twice");

        const auto states = j.find("states");
        if (states == j.end() || !states->is_array() || states->empty()) {
            Fail(context, "'states' must be a list of at least one state");
            // At least one state is required because defaultState is an index that starts at 0,
            // and transitions need something to point at.
            return;
        }
        // Names first, so transitions may point at states further down.
        for (size_t i = 0; i < states->size(); ++i) {
            const Json& s = (*states)[i];
            AnimatorController::State state;
            const std::string stateContext = context + " state " + std::to_string(i);
            if (!s.is_object()) {
                Fail(stateContext, "expected an object, got " + Kind(s));
            } else if (Text(s, "name", state.name, stateContext, true) && state.name.empty()) {
                Fail(stateContext, "the name is empty");
            }
            state.shortNameHash = StringToHash(state.name);
            // For layer "Base" and state "Red" the two hashes are of "Red" and "Base.Red".
            // FindState accepts both, so 'to' and 'defaultState' may use the short or the full
            // form.
            state.fullPathHash = StringToHash(layer.name + "." + state.name);
            for (const auto& other : layer.states)
                if (!state.name.empty() && other.shortNameHash == state.shortNameHash)
                    Fail(context + " state '" + state.name + "'",
                         other.name == state.name ? "declared twice" : "has the same id as state '" + other.name + "'");
            // A broken entry is added too. That keeps layer.states[i] in step with (*states)[i],
            // which the next loop depends on.
            layer.states.push_back(std::move(state));
        }
        // ReadState gets a reference to an element of layer.states along with the layer itself, so
        // that vector must not grow during this pass.
        for (size_t i = 0; i < states->size(); ++i)
            if ((*states)[i].is_object()) ReadState((*states)[i], layer, layer.states[i], context, c);

        std::string defaultState;
        // When omitted, the index keeps its initial 0, the first state.
        if (Text(j, "defaultState", defaultState, context, false)) {
            layer.defaultState = layer.FindState(StringToHash(defaultState));
            if (layer.defaultState < 0) {
                Fail(context, "'defaultState' names no state of the layer: '" + defaultState + "'");
                layer.defaultState = 0;
            }
        }
        if (const auto any = j.find("anyStateTransitions"); any != j.end())
            ReadTransitions(*any, layer, layer.anyStateTransitions, context + " any state", true, c);
        c._layers.push_back(std::move(layer));
    }

    // `state` is the element being filled, while `layer` serves to look up transition targets and
    // `c` to look up parameters.
    void ReadState(const Json& s, const AnimatorController::Layer& layer, AnimatorController::State& state,
                   const std::string& layerContext, const AnimatorController& c) {
        const std::string context = layerContext + " state '" + state.name + "'";
        CheckKeys(s, {"name", "tag", "length", "loop", "speed", "tracks", "transitions"}, context);
        // Without a 'tag' field tagHash stays 0.
        if (Text(s, "tag", state.tag, context, false)) state.tagHash = StringToHash(state.tag);
        // A length of exactly 0 is refused, while a speed of 0 passes the test further down. After
        // a failure the default is put back and reading continues.
        if (Number(s, "length", state.length, context) && !(state.length > 0.0f)) {
            Fail(context, "'length' must be above 0, got " + std::to_string(state.length));
            state.length = 1.0f;
        }
        Flag(s, "loop", state.loop, context);
        if (Number(s, "speed", state.speed, context) && state.speed < 0.0f) {
            Fail(context, "'speed' must not be negative, got " + std::to_string(state.speed));
            state.speed = 1.0f;
        }
        if (const auto tracks = s.find("tracks"); tracks != s.end()) {
            if (!tracks->is_array()) Fail(context, "'tracks' must be a list, got " + Kind(*tracks));
            else
                for (size_t i = 0; i < tracks->size(); ++i)
                    ReadTrack((*tracks)[i], state, context + " track " + std::to_string(i));
        }
        if (const auto transitions = s.find("transitions"); transitions != s.end())
            ReadTransitions(*transitions, layer, state.transitions, context, false, c);
    }

    // Shared by a state's own transitions and a layer's any-state list; `anyState` says which, and
    // `out` is the list that receives them.
    void ReadTransitions(const Json& list, const AnimatorController::Layer& layer,
                         std::vector<AnimatorController::Transition>& out, const std::string& context, bool anyState,
                         const AnimatorController& c) {
        if (!list.is_array()) {
            Fail(context, "transitions must be a list, got " + Kind(list));
            return;
        }
        for (size_t i = 0; i < list.size(); ++i) {
            const Json& t = list[i];
            const std::string here = context + " transition " + std::to_string(i);
            if (!t.is_object()) {
                Fail(here, "expected an object, got " + Kind(t));
                continue;
            }
            // 'canTransitionToSelf' is known only in the any-state list; in a state's own list it
            // is reported as an unknown field.
            CheckKeys(t,
                      anyState ? std::initializer_list<std::string_view>{"to", "conditions", "hasExitTime", "exitTime",
                                                                          "duration", "offset", "canTransitionToSelf"}
                               : std::initializer_list<std::string_view>{"to", "conditions", "hasExitTime", "exitTime",
                                                                          "duration", "offset"},
                      here);
            AnimatorController::Transition tr;
            std::string to;
            if (Text(t, "to", to, here, true)) {
                // The name becomes an index into layer.states, so the order of the states must not
                // change afterwards. A miss gives -1, but the error recorded with it keeps such a
                // controller from being returned.
                tr.destination = layer.FindState(StringToHash(to));
                if (tr.destination < 0) Fail(here, "'to' names no state of the layer: '" + to + "'");
            }
            Flag(t, "hasExitTime", tr.hasExitTime, here);
            // There is only a lower limit: an exitTime of 2.5 is accepted.
            if (Number(t, "exitTime", tr.exitTime, here) && tr.exitTime < 0.0f)
                Fail(here, "'exitTime' must not be negative");
            if (Number(t, "duration", tr.duration, here) && tr.duration < 0.0f)
                Fail(here, "'duration' must not be negative");
            if (Number(t, "offset", tr.offset, here) && tr.offset < 0.0f) Fail(here, "'offset' must not be negative");
            if (anyState) Flag(t, "canTransitionToSelf", tr.canTransitionToSelf, here);
            // 'conditions' may be left out, which leaves the transition with an empty list.
            if (const auto conds = t.find("conditions"); conds != t.end()) {
                if (!conds->is_array()) Fail(here, "'conditions' must be a list, got " + Kind(*conds));
                else
                    for (size_t k = 0; k < conds->size(); ++k)
                        ReadCondition((*conds)[k], tr, here + " condition " + std::to_string(k), c);
            }
            out.push_back(std::move(tr));
        }
    }

    // Resolves one condition against the parameters read earlier, and adds it only if the mode
    // exists and suits the parameter's type.
    void ReadCondition(const Json& j, AnimatorController::Transition& tr, const std::string& context,
                       const AnimatorController& c) {
        using Mode = AnimatorController::ConditionMode;
        using Type = AnimatorController::ParameterType;
        if (!j.is_object()) {
            Fail(context, "expected an object, got " + Kind(j));
            return;
        }
        CheckKeys(j, {"parameter", "mode", "threshold"}, context);
        AnimatorController::Condition cond;
        std::string name;
        std::string mode;
        // Both fields are read before either result is tested, so a condition lacking both gets
        // two messages in one run.
        const bool hasName = Text(j, "parameter", name, context, true);
        const bool hasMode = Text(j, "mode", mode, context, true);
        if (hasMode && !Lookup(kConditionModes, mode, cond.mode)) {
            Fail(context, "unknown mode '" + mode + "' (one of: " + NamesOf(kConditionModes) + ")");
            return;
        }
        if (!hasName || !hasMode) return;
        // Stored as an index into c._parameters, not as a name, so that list must keep its order.
        cond.parameter = c.FindParameter(StringToHash(name));
        if (cond.parameter < 0) {
            Fail(context, "no parameter named '" + name + "'");
            return;
        }
        const Type type = c._parameters[static_cast<size_t>(cond.parameter)].type;
        // Pairs modes with types: "If" takes a Trigger or Bool, "IfNot" a Bool, ordering an Int or
        // Float, and equality an Int alone. So "Equals" on a Float and "IfNot" on a Trigger are
        // both refused.
        const bool fits = (cond.mode == Mode::If && (type == Type::Trigger || type == Type::Bool)) ||
                          (cond.mode == Mode::IfNot && type == Type::Bool) ||
                          ((cond.mode == Mode::Greater || cond.mode == Mode::Less) &&
                           (type == Type::Int || type == Type::Float)) ||
                          ((cond.mode == Mode::Equals || cond.mode == Mode::NotEqual) && type == Type::Int);
        if (!fits) {
            Fail(context, "mode '" + mode + "' does not apply to parameter '" + name + "'");
            return;
        }
        const bool needsThreshold = cond.mode != Mode::If && cond.mode != Mode::IfNot;
        // One call covers both rules: a comparing mode reports a missing threshold through
        // `needsThreshold`, while "If" and "IfNot" report a number that was given.
        if (Number(j, "threshold", cond.threshold, context, needsThreshold) && !needsThreshold)
            Fail(context, "mode '" + mode + "' takes no 'threshold'");
        tr.conditions.push_back(cond);
    }

    void ReadTrack(const Json& j, AnimatorController::State& state, const std::string& context) {
        if (!j.is_object()) {
            Fail(context, "expected an object, got " + Kind(j));
            return;
        }
        CheckKeys(j, {"path", "property", "keys"}, context);
        AnimatorController::Track track;
        // Optional: an omitted path stays empty, which means the animator's own object.
        Text(j, "path", track.path, context, false);
        std::string property;
        if (!Text(j, "property", property, context, true)) return;
        // The property must be known before the keys are read, because it sets the form their
        // values take.
        if (!Lookup(kTrackProperties, property, track.property)) {
            Fail(context, "unknown property '" + property + "' (one of: " + NamesOf(kTrackProperties) + ")");
            return;
        }
        const auto keys = j.find("keys");
        if (keys == j.end() || !keys->is_array() || keys->empty()) {
            Fail(context, "'keys' must be a list of at least one key");
            return;
        }
        for (size_t i = 0; i < keys->size(); ++i) {
            const Json& k = (*keys)[i];
            const std::string here = context + " key " + std::to_string(i);
            if (!k.is_object()) {
                Fail(here, "expected an object, got " + Kind(k));
                continue;
            }
            CheckKeys(k, {"time", "value"}, here);
            AnimatorController::Key key;
            if (Number(k, "time", key.time, here, true) && (key.time < 0.0f || key.time > 1.0f))
                Fail(here, "'time' must lie in 0..1, got " + std::to_string(key.time));
            // Equal times are allowed. Two keys at 0.5 make a sudden jump, since KeyIndexAt picks
            // the later one from 0.5 onwards.
            if (!track.keys.empty() && key.time < track.keys.back().time)
                Fail(here, "keys must be in rising order of time");
            const auto v = k.find("value");
            if (v == k.end()) {
                Fail(here, "'value' is missing");
                continue;
            }
            ReadKeyValue(*v, track.property, key, here);
            track.keys.push_back(std::move(key));
        }
        state.tracks.push_back(std::move(track));
    }

    // Stores the value in the layout described at Key: sprites go to key.sprite, all else into
    // key.value. Partial lists are completed from a preset written before ReadNumbers.
    void ReadKeyValue(const Json& v, AnimatorController::TrackProperty property, AnimatorController::Key& key,
                      const std::string& context) {
        using Property = AnimatorController::TrackProperty;
        switch (property) {
        case Property::Sprite:
            if (v.is_string()) key.sprite = v.get<std::string>();
            else Fail(context, "a sprite key's 'value' must be a resource path, got " + Kind(v));
            return;
        case Property::Active:
            // Kept as 1 or 0 in x, so an active track goes through Sample like the numeric ones.
            if (v.is_boolean()) key.value.x = v.get<bool>() ? 1.0f : 0.0f;
            else Fail(context, "an active key's 'value' must be true or false, got " + Kind(v));
            return;
        case Property::Rotation:
            if (FiniteNumber(v)) key.value.x = v.get<float>();
            else Fail(context, "a rotation key's 'value' must be a number of degrees, got " + Kind(v));
            return;
        case Property::Color:
            if (v.is_string()) {
                if (!ParseHexColor(v.get<std::string>(), key.value))
                    Fail(context, "'" + v.get<std::string>() + "' is not a colour (\"#RRGGBB\" or \"#RRGGBBAA\")");
                return;
            }
            // The preset supplies alpha, so [1, 0, 0] becomes (1, 0, 0, 1).
            key.value = {0, 0, 0, 1};
            if (!ReadNumbers(v, 3, 4, key.value))
                Fail(context, "a colour key's 'value' must be [r, g, b(, a)] or \"#RRGGBB[AA]\", got " + Kind(v));
            return;
        case Property::Scale:
        case Property::Position:
            // The preset fills a missing z so that it has no effect: [2, 3] gives z = 1 as a scale
            // and z = 0 as a position.
            key.value = property == Property::Scale ? glm::vec4{1, 1, 1, 0} : glm::vec4{0, 0, 0, 0};
            if (!ReadNumbers(v, 2, 3, key.value))
                Fail(context, "a vector key's 'value' must be [x, y(, z)], got " + Kind(v));
            return;
        }
    }

    // Checks the size and all elements before writing, so a bad list leaves `out` untouched and a
    // short one changes only its first components. `most` must not exceed 4, the size of the
    // vector.
    static bool ReadNumbers(const Json& v, size_t least, size_t most, glm::vec4& out) {
        if (!v.is_array() || v.size() < least || v.size() > most) return false;
        for (const auto& e : v)
            if (!FiniteNumber(e)) return false;
        for (size_t i = 0; i < v.size(); ++i) out[static_cast<glm::length_t>(i)] = v[i].get<float>();
        return true;
    }

    std::string _where;
    // Belongs to the caller and may hold entries from earlier files; the reader only appends.
    std::vector<std::string>& _errors;
    std::string _resourcePath;
};

// Scans the whole list, so among equal times the last wins: with times 0, 0.5, 0.5, 1 a clipTime
// of 0.5 gives index 2. A time before the first key gives 0, and -1 comes back only for an empty
// track.
int AnimatorController::Track::KeyIndexAt(float clipTime) const {
    if (keys.empty()) return -1;
    int index = 0;
    for (size_t i = 1; i < keys.size(); ++i)
        if (keys[i].time <= clipTime) index = static_cast<int>(i);
    return index;
}

// Expects a clip time in 0..1, as ClipTime produces, not a raw normalized time that keeps counting
// over loops.
glm::vec4 AnimatorController::Track::Sample(float clipTime) const {
    if (keys.empty()) return glm::vec4{0.0f};
    const int i = KeyIndexAt(clipTime);
    const Key& a = keys[static_cast<size_t>(i)];
    const bool stepped = property == TrackProperty::Active || property == TrackProperty::Sprite;
    // No blending for held properties, at or after the last key, or at or before the chosen key's
    // own time. The last case covers a time ahead of the first key, where index 0 is returned
    // although its time is later.
    if (stepped || static_cast<size_t>(i) + 1 >= keys.size() || clipTime <= a.time) return a.value;
    const Key& b = keys[static_cast<size_t>(i) + 1];
    const float span = b.time - a.time;
    if (span <= 0.0f) return b.value;
    // With x = 0 at time 0 and x = 10 at 0.5, a clipTime of 0.125 gives 0 + 10 * (0.125 / 0.5) =
    // 2.5. Rotation is blended as a plain number too, so halfway from 350 to 10 degrees is 180.
    return a.value + (b.value - a.value) * ((clipTime - a.time) / span);
}

// Returns a reference into the track's keys, valid while they are unchanged. The static empty
// string gives the other cases something lasting to refer to.
const std::string& AnimatorController::Track::SampleSprite(float clipTime) const {
    static const std::string none;
    if (property != TrackProperty::Sprite || keys.empty()) return none;
    return keys[static_cast<size_t>(KeyIndexAt(clipTime))].sprite;
}

// Converts a running time that may exceed 1 into the position that Sample and SampleSprite take.
float AnimatorController::State::ClipTime(double normalizedTime) const {
    // Written as a negated test so that NaN gives 0 as well as zero and negative times.
    if (!(normalizedTime > 0.0)) return 0.0f;
    if (!loop) return normalizedTime >= 1.0 ? 1.0f : static_cast<float>(normalizedTime);
    // Keeps the fraction: 2.25 gives 0.25 and exactly 1.0 gives 0, the start of the next round.
    // The subtraction is done in double, so a large loop count does not cost the fraction its
    // precision before the cast.
    return static_cast<float>(normalizedTime - std::floor(normalizedTime));
}

// The first match wins. Callers pass the hash of either form of the name, and the reader uses the
// result directly as a state index.
int AnimatorController::Layer::FindState(int32_t hash) const {
    for (size_t i = 0; i < states.size(); ++i)
        if (states[i].shortNameHash == hash || states[i].fullPathHash == hash) return static_cast<int>(i);
    return -1;
}

// Ids are unique in a controller that was read without problems, so at most one parameter can
// match.
int AnimatorController::FindParameter(int32_t id) const {
    for (size_t i = 0; i < _parameters.size(); ++i)
        if (_parameters[i].id == id) return static_cast<int>(i);
    return -1;
}

// Compares the text itself; unlike states and parameters, layers carry no hash.
int AnimatorController::FindLayer(std::string_view name) const {
    for (size_t i = 0; i < _layers.size(); ++i)
        if (_layers[i].name == name) return static_cast<int>(i);
    return -1;
}

// Passes no resource path, so resourcePath() stays empty on the result.
std::shared_ptr<AnimatorController> AnimatorController::Parse(const Json& file, const std::string& where,
                                                              std::vector<std::string>& errors) {
    return ControllerReader(where, errors).Read(file);
}

std::shared_ptr<AnimatorController> AnimatorController::ParseText(std::string_view text, const std::string& where,
                                                                  std::vector<std::string>& errors) {
    Json json;
    // Covers only the step from text to JSON; malformed text becomes an ordinary entry in `errors`
    // instead of an exception reaching the caller.
    try {
        json = JsonLimits::Parse(text);
    } catch (const std::exception& e) {
        errors.push_back(where + ": not valid JSON: " + e.what());
        return nullptr;
    }
    return Parse(json, where, errors);
}

namespace {

// Builds the reader directly instead of calling ParseText, because it has a resource path to
// record in the controller.
Resources::LoadResult LoadController(const std::filesystem::path& file, const std::string& resourcePath) {
    // Binary mode hands the bytes to the parser without line-ending translation.
    std::ifstream in(file, std::ios::binary);
    if (!in) return {nullptr, "cannot read the file"};
    std::ostringstream text;
    text << in.rdbuf();
    std::vector<std::string> errors;
    std::shared_ptr<AnimatorController> controller;
    try {
        controller = ControllerReader(file.string(), errors, resourcePath).Read(JsonLimits::Parse(text.str()));
    } catch (const std::exception& e) {
        errors.push_back(file.string() + ": not valid JSON: " + e.what());
    }
    if (!controller) {
        std::string joined;
        // The load result carries a single message, so the collected problems are joined with ";
        // ".
        for (const auto& e : errors) joined += (joined.empty() ? "" : "; ") + e;
        return {nullptr, joined.empty() ? "unusable controller" : joined};
    }
    const std::string fileName = file.filename().string();
    // Cuts at the first dot, so "door.controller.json" is named "door". The object's name comes
    // from here and not from the 'name' field in the file.
    controller->SetName(fileName.substr(0, fileName.find('.')));
    return {controller, ""};
}

} // namespace

// Ties the suffix to LoadController. The extra parentheses keep the braced vector together as one
// macro argument.
ENGINE_REGISTER_ASSET(AnimatorController, (std::vector<std::string>{".controller.json"}), LoadController)

namespace {

// `korvane validate` checks every controller file with the same parser the
// game loads them with.
const bool kControllerCheck = Validator::RegisterFileCheck(
    ".controller.json", [](const std::filesystem::path& file, const std::string& relative,
                           std::vector<std::string>& problems) {
        std::ifstream in(file, std::ios::binary);
        if (!in) {
            // Problems are reported under the relative path, whereas LoadController puts the path
            // it was given to open in front.
            problems.push_back(relative + ": cannot read the file");
            return;
        }
        std::ostringstream text;
        text << in.rdbuf();
        // The returned controller is discarded, since the check needs only the entries added to
        // `problems`.
        AnimatorController::ParseText(text.str(), relative, problems);
    });

} // namespace

} // namespace Engine

#pragma once
// An animation state machine, loaded from "*.controller.json": parameters,
// layers of named states, and the transitions between them. The Animator
// component runs one; this is the shared, read-only definition.
//
// {
//   "parameters": [ {"name": "Red", "type": "Trigger"},
//                   {"name": "Open", "type": "Bool", "default": false},
//                   {"name": "Count", "type": "Int", "default": 0},
//                   {"name": "Speed", "type": "Float", "default": 1.5} ],
//   "layers": [ {
//     "name": "Base Layer",
//     "defaultState": "Red",              // the first state when omitted
//     "states": [ {
//       "name": "Red", "tag": "",         // tag optional
//       "length": 1.0,                    // seconds for normalized time 0..1
//       "loop": true, "speed": 1.0,       // defaults: true, 1
//       "tracks": [ <track>, ... ],       // what the state shows (optional)
//       "transitions": [ <transition>, ... ] } ],
//     "anyStateTransitions": [ <transition>, ... ] } ] }
//
// <transition>: { "to": "Yellow",
//                 "conditions": [ {"parameter": "Yellow", "mode": "If"},
//                                 {"parameter": "Count", "mode": "Greater", "threshold": 2} ],
//                 "hasExitTime": false, "exitTime": 1.0,   // normalized time of the source
//                 "duration": 0.0,                         // seconds of cross-fade
//                 "offset": 0.0,                           // normalized start time in "to"
//                 "canTransitionToSelf": false }           // any-state transitions only
// Condition modes: "If" (a trigger or bool is set), "IfNot" (a bool is
// clear), "Greater"/"Less" (ints and floats), "Equals"/"NotEqual" (ints).
//
// <track>: what one object of the animated tree shows over the state's
// normalized time, for the renderer to play:
//   { "path": "Lamp",          // child path below the animator's object; "" is the object itself
//     "property": "color",     // "sprite" | "color" | "scale" | "position" | "rotation" | "active"
//     "keys": [ {"time": 0.0, "value": [1, 0, 0, 1]}, {"time": 0.5, "value": "#FF000080"} ] }
// Key times lie in 0..1 in rising order. Values: a sprite resource path
// (text), a colour ([r, g, b(, a)] or "#RRGGBB[AA]"), a local scale or
// position ([x, y(, z)]), a local rotation in degrees (number), an active
// switch (true/false). Colours, scales, positions and rotations are
// interpolated between keys; sprites and active switches hold until the
// next key.
//
// Any problem (an unknown field, a wrong kind of value, a transition to a
// missing state, a condition on a missing parameter) makes the file
// unusable: it is reported with the file, layer, state and field, and the
// game goes on without that controller.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Math.h"
#include "engine/core/Object.h"

namespace Engine {

class AnimatorController : public Object {
public:
    enum class ParameterType { Float, Int, Bool, Trigger };
    enum class ConditionMode { If, IfNot, Greater, Less, Equals, NotEqual };
    enum class TrackProperty { Sprite, Color, Scale, Position, Rotation, Active };

    struct Parameter {
        std::string name;
        int32_t id = 0; // StringToHash(name)
        ParameterType type = ParameterType::Trigger;
        float defaultFloat = 0.0f;
        int defaultInt = 0;
        bool defaultBool = false;
    };

    struct Condition {
        int parameter = -1; // index into parameters()
        ConditionMode mode = ConditionMode::If;
        float threshold = 0.0f;
    };

    struct Transition {
        int destination = -1; // state index within the layer
        std::vector<Condition> conditions;
        bool hasExitTime = false;
        float exitTime = 1.0f;
        float duration = 0.0f;
        float offset = 0.0f;
        bool canTransitionToSelf = false;
    };

    struct Key {
        float time = 0.0f;
        // Colour as r, g, b, a; scale and position as x, y, z; rotation and
        // the active switch (0 or 1) in x.
        glm::vec4 value{0.0f};
        std::string sprite;
    };

    struct Track {
        std::string path;
        TrackProperty property = TrackProperty::Color;
        std::vector<Key> keys;

        // The last key at or before `clipTime` (the first key before it).
        int KeyIndexAt(float clipTime) const;
        // The number value at `clipTime`: interpolated for colours, scales,
        // positions and rotations, held for the active switch.
        glm::vec4 Sample(float clipTime) const;
        // The sprite shown at `clipTime` ("" for other tracks).
        const std::string& SampleSprite(float clipTime) const;
    };

    struct State {
        std::string name;
        std::string tag;
        int32_t shortNameHash = 0; // StringToHash(name)
        int32_t fullPathHash = 0;  // StringToHash(layer name + "." + name)
        int32_t tagHash = 0;
        float length = 1.0f;
        float speed = 1.0f;
        bool loop = true;
        std::vector<Track> tracks;
        std::vector<Transition> transitions;

        // The point of the clip (0..1) a normalized time shows: a looping
        // state wraps, a single-shot one holds its last frame.
        float ClipTime(double normalizedTime) const;
    };

    struct Layer {
        std::string name;
        int defaultState = 0;
        std::vector<State> states;
        std::vector<Transition> anyStateTransitions;

        // The state whose short name or full path hashes to `hash`; -1 if none.
        int FindState(int32_t hash) const;
    };

    const std::vector<Parameter>& parameters() const { return _parameters; }
    const std::vector<Layer>& layers() const { return _layers; }
    // Index of the parameter with this id; -1 if none.
    int FindParameter(int32_t id) const;
    // Index of the layer with this name; -1 if none.
    int FindLayer(std::string_view name) const;
    // The resource path it was loaded from ("" when built in code).
    const std::string& resourcePath() const { return _resourcePath; }

    // Builds a controller from its file form. Every problem is added to
    // `errors` with `where` (the file) in front; with any problem the
    // result is null.
    static std::shared_ptr<AnimatorController> Parse(const nlohmann::json& file, const std::string& where,
                                                     std::vector<std::string>& errors);
    static std::shared_ptr<AnimatorController> ParseText(std::string_view text, const std::string& where,
                                                         std::vector<std::string>& errors);

private:
    friend class ControllerReader;
    std::vector<Parameter> _parameters;
    std::vector<Layer> _layers;
    std::string _resourcePath;
};

} // namespace Engine

// Controller files: what they define, and every way a designer can get one
// wrong being reported with its place instead of half-loading.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/anim/AnimatorController.h"
#include "engine/anim/AnimatorHash.h"
#include "engine/core/Log.h"
#include "engine/platform/Paths.h"
#include "engine/platform/Resources.h"

using namespace Engine;
using Controller = AnimatorController;

namespace {

// Checks controller files along two routes: Resources loads fixture files by resource path, and
// ParseText reads JSON held in the test and fills a list of error messages. Both give back a
// controller that is empty when the input is refused, so the tests check for one before they look
// inside it. Lookups go by hashed name and return an index into the controller's own lists, which
// is how parameters, states and transition targets are tied together. The fixture class swaps the
// process-wide assets path for the fixture folder and puts it back afterwards, while the tests
// that need no files use plain TEST.
class AnimatorControllerFiles : public ::testing::Test {
protected:
    void SetUp() override {
        // The old path has to be read before the next line replaces it, or TearDown would restore
        // the fixture folder.
        _saved = Paths::AssetsPath();
        Paths::SetAssetsPath(std::string(KORVANE_TEST_FIXTURES) + "/anim");
        // Drops whatever earlier tests loaded, so the same resource path is looked up again under
        // the fixture folder.
        Resources::UnloadAll();
    }
    void TearDown() override {
        // Controllers from the fixture folder must not stay loaded once the path points elsewhere
        // again.
        Resources::UnloadAll();
        Paths::SetAssetsPath(_saved);
    }

private:
    std::filesystem::path _saved;
};

// Puts each message on its own line, so one search covers the whole list and a failing check can
// print it. An empty list gives an empty string.
std::string Joined(const std::vector<std::string>& errors) {
    std::string out;
    for (const auto& e : errors) out += e + "\n";
    return out;
}

} // namespace

TEST_F(AnimatorControllerFiles, LoadsStatesParametersTransitionsAndTracks) {
    // Resource paths leave out the assets folder and the file ending. The controller keeps the
    // full path and takes its last part as its name.
    const auto c = Resources::Load<Controller>("Animations/StatusIcon");
    ASSERT_TRUE(c);
    EXPECT_EQ(c->name(), "StatusIcon");
    EXPECT_EQ(c->resourcePath(), "Animations/StatusIcon");

    ASSERT_EQ(c->parameters().size(), 7u);
    const int patience = c->FindParameter(StringToHash("Patience"));
    // FindParameter answers -1 for an unknown hash, so this has to stop the test before the result
    // is used as an index.
    ASSERT_GE(patience, 0);
    EXPECT_EQ(c->parameters()[patience].type, Controller::ParameterType::Float);
    EXPECT_FLOAT_EQ(c->parameters()[patience].defaultFloat, 1.0f);
    EXPECT_EQ(c->parameters()[c->FindParameter(StringToHash("Visible"))].defaultBool, true);
    EXPECT_EQ(c->FindParameter(StringToHash("Nope")), -1);

    ASSERT_EQ(c->layers().size(), 2u);
    const auto& base = c->layers()[0];
    EXPECT_EQ(base.name, "Base Layer");
    EXPECT_EQ(base.states[base.defaultState].name, "Null");
    // A default state is stored as an index into the layer's states, so 0 here means the first one
    // listed.
    EXPECT_EQ(c->layers()[1].defaultState, 0) << "the first state when none is named";
    EXPECT_EQ(c->FindLayer("Glow"), 1);

    const int wait = base.FindState(StringToHash("Wait"));
    ASSERT_GE(wait, 0);
    // A full path is the layer's name, a dot and the state's name, hashed as one string. Both
    // hashes must lead to the same index.
    EXPECT_EQ(base.FindState(StringToHash("Base Layer.Wait")), wait) << "full paths find states too";
    const auto& w = base.states[wait];
    EXPECT_EQ(w.shortNameHash, StringToHash("Wait"));
    EXPECT_EQ(w.tagHash, StringToHash("Busy"));
    EXPECT_FLOAT_EQ(w.length, 2.0f);
    EXPECT_TRUE(w.loop) << "states loop unless told otherwise";
    ASSERT_EQ(w.transitions.size(), 1u);
    EXPECT_TRUE(w.transitions[0].hasExitTime);
    // Exit times are fractions of the state's length: 0.5 of this two-second state is reached
    // after one second.
    EXPECT_FLOAT_EQ(w.transitions[0].exitTime, 0.5f);
    // A destination is an index into the states of the same layer, not a name or a hash.
    EXPECT_EQ(base.states[w.transitions[0].destination].name, "Null");

    const auto& crash = base.states[base.FindState(StringToHash("Status_Crash_Start"))];
    EXPECT_FALSE(crash.loop);
    EXPECT_FLOAT_EQ(crash.transitions[0].duration, 0.2f);
    EXPECT_FLOAT_EQ(crash.transitions[0].offset, 0.25f);
}

TEST_F(AnimatorControllerFiles, TracksSampleColoursLinearlyAndSpritesStepwise) {
    const auto light = Resources::Load<Controller>("Animations/TrafficLight");
    ASSERT_TRUE(light);
    const auto& yellow = light->layers()[0].states[light->layers()[0].FindState(StringToHash("Yellow"))];
    ASSERT_EQ(yellow.tracks.size(), 1u);
    const auto& track = yellow.tracks[0];
    EXPECT_EQ(track.path, "Lamp");
    EXPECT_EQ(track.property, Controller::TrackProperty::Color);
    EXPECT_FLOAT_EQ(track.Sample(0.0f).a, 1.0f);
    // The keys hold alpha 1 at time 0 and 0.5 at time 0.5. Time 0.25 is half of that span, so the
    // result is 1 - 0.5 * 0.5 = 0.75.
    EXPECT_FLOAT_EQ(track.Sample(0.25f).a, 0.75f) << "halfway between the keys at 0 and 0.5";
    EXPECT_FLOAT_EQ(track.Sample(0.5f).a, 0.5f);
    EXPECT_FLOAT_EQ(track.Sample(0.75f).a, 0.75f);
    EXPECT_FLOAT_EQ(track.Sample(1.0f).a, 1.0f);

    const auto green = light->layers()[0].states[light->layers()[0].FindState(StringToHash("Green"))];
    // The extra parentheses keep the macro from splitting the braced vector at its commas.
    EXPECT_EQ(green.tracks[0].Sample(0.3f), (glm::vec4{0, 1, 0, 1})) << "a hex colour without alpha is opaque";

    const auto blind = Resources::Load<Controller>("Animations/ColorBlindLight");
    ASSERT_TRUE(blind);
    const auto& red = blind->layers()[0].states[0];
    // Sprites cannot be blended, so a late time such as 0.9 still gives the path of the last key
    // reached.
    EXPECT_EQ(red.tracks[0].SampleSprite(0.9f), "Sprites/Lights/Square");

    std::vector<std::string> errors;
    // Written inline so the key times stand next to the checks: each track is sampled just before
    // its second key and exactly on it.
    const auto steps = Controller::ParseText(R"({"layers": [{"name": "L", "states": [{"name": "S", "tracks": [
        {"property": "active", "keys": [{"time": 0, "value": false}, {"time": 0.5, "value": true}]},
        {"property": "sprite", "keys": [{"time": 0, "value": "a"}, {"time": 0.6, "value": "b"}]},
        {"property": "scale", "keys": [{"time": 0, "value": [2, 2]}]}]}]}]})",
                                             "inline", errors);
    ASSERT_TRUE(steps) << Joined(errors);
    const auto& tracks = steps->layers()[0].states[0].tracks;
    // Switch values come back in x as 0 or 1. Blending would give 0.98 at time 0.49, so an exact 0
    // proves that the value is held.
    EXPECT_FLOAT_EQ(tracks[0].Sample(0.49f).x, 0.0f) << "an active switch holds until its next key";
    EXPECT_FLOAT_EQ(tracks[0].Sample(0.5f).x, 1.0f);
    EXPECT_EQ(tracks[1].SampleSprite(0.59f), "a");
    EXPECT_EQ(tracks[1].SampleSprite(0.6f), "b");
    // The two given numbers fill x and y, z falls back to 1 and the unused w stays 0.
    EXPECT_EQ(tracks[2].Sample(0.0f), (glm::vec4{2, 2, 1, 0})) << "a 2D scale keeps z at 1";
}

// Builds bare states without a parser, because ClipTime depends here on nothing but the loop flag
// and the time passed in.
TEST(AnimatorControllerState, ClipTimeWrapsLoopsAndHoldsSingleShots) {
    Controller::State looping;
    looping.loop = true;
    Controller::State once;
    once.loop = false;
    struct Case {
        double normalized;
        float loopClip;
        float onceClip;
    };
    // Time 2.75 is three quarters into the third loop, so looping gives 0.75 while a single shot
    // stays at its end, 1. At exactly 1.0 a loop is back at 0 but a single shot shows its last
    // moment. Times below 0 must not give a negative clip time.
    const Case cases[] = {{0.0, 0.0f, 0.0f}, {0.25, 0.25f, 0.25f}, {1.0, 0.0f, 1.0f}, {2.75, 0.75f, 1.0f}, {-1.0, 0.0f, 0.0f}};
    for (const auto& c : cases) {
        EXPECT_FLOAT_EQ(looping.ClipTime(c.normalized), c.loopClip) << c.normalized;
        EXPECT_FLOAT_EQ(once.ClipTime(c.normalized), c.onceClip) << c.normalized;
    }
}

// Runs each faulty text through ParseText and looks for one telling piece of the message. A new
// rule in the parser needs a new row here, and a reworded message needs its row changed.
TEST(AnimatorControllerParse, EveryProblemIsReportedWithItsPlace) {
    // A fragment without the outer braces, so a case can put its own faulty field in front and
    // close the object itself. The layer is valid, which leaves that field as the thing to
    // complain about.
    const std::string okLayer = R"("layers": [{"name": "L", "states": [{"name": "A"}, {"name": "B"}]}])";
    struct Case {
        const char* what;
        std::string text;
        // A part of the message, not all of it: the file name in front is checked separately.
        std::string expected;
    };
    // Places are named from the outside in, by name for layers and states and by index from 0 for
    // transitions, conditions, tracks and keys. With keys at 0.5 and then 0.2 the blame falls on
    // key 1, the one that breaks the order.
    const std::vector<Case> cases = {
        {"not JSON", "{ layers: ", "not valid JSON"},
        {"not an object", "[1, 2]", "must hold one object"},
        {"no layers", "{}", "'layers' must be a list of at least one layer"},
        {"unknown top field", "{\"layer\": [], " + okLayer + "}", "unknown field 'layer'"},
        {"state field typo", R"({"layers": [{"name": "L", "states": [{"name": "A", "lenght": 2}]}]})",
         "layer 'L' state 'A': unknown field 'lenght'"},
        {"transition to a missing state",
         R"({"layers": [{"name": "L", "states": [{"name": "A", "transitions": [{"to": "Z"}]}]}]})",
         "layer 'L' state 'A' transition 0: 'to' names no state of the layer: 'Z'"},
        {"missing default state", R"({"layers": [{"name": "L", "defaultState": "Q", "states": [{"name": "A"}]}]})",
         "'defaultState' names no state of the layer: 'Q'"},
        {"duplicate state", R"({"layers": [{"name": "L", "states": [{"name": "A"}, {"name": "A"}]}]})",
         "state 'A': declared twice"},
        {"empty state list", R"({"layers": [{"name": "L", "states": []}]})", "'states' must be a list of at least one state"},
        {"zero length", R"({"layers": [{"name": "L", "states": [{"name": "A", "length": 0}]}]})",
         "'length' must be above 0"},
        {"negative speed", R"({"layers": [{"name": "L", "states": [{"name": "A", "speed": -1}]}]})",
         "'speed' must not be negative"},
        {"unknown parameter type", R"({"parameters": [{"name": "p", "type": "Double"}], )" + okLayer + "}",
         "parameter 'p': unknown type 'Double' (one of: Float, Int, Bool, Trigger)"},
        {"duplicate parameter",
         R"({"parameters": [{"name": "p", "type": "Bool"}, {"name": "p", "type": "Int"}], )" + okLayer + "}",
         "parameter 'p': declared twice"},
        {"trigger with a default", R"({"parameters": [{"name": "t", "type": "Trigger", "default": true}], )" + okLayer + "}",
         "a trigger has no 'default'"},
        {"int default not whole", R"({"parameters": [{"name": "n", "type": "Int", "default": 1.5}], )" + okLayer + "}",
         "'default' must be a whole number"},
        {"condition on a missing parameter",
         R"({"layers": [{"name": "L", "states": [{"name": "A", "transitions": [{"to": "A", "conditions": [{"parameter": "x", "mode": "If"}]}]}]}]})",
         "transition 0 condition 0: no parameter named 'x'"},
        {"mode that does not fit the parameter",
         R"({"parameters": [{"name": "t", "type": "Trigger"}], "layers": [{"name": "L", "states": [{"name": "A", "transitions": [{"to": "A", "conditions": [{"parameter": "t", "mode": "Greater", "threshold": 1}]}]}]}]})",
         "mode 'Greater' does not apply to parameter 't'"},
        {"comparison without threshold",
         R"({"parameters": [{"name": "n", "type": "Int"}], "layers": [{"name": "L", "states": [{"name": "A", "transitions": [{"to": "A", "conditions": [{"parameter": "n", "mode": "Equals"}]}]}]}]})",
         "'threshold' is missing"},
        {"unknown mode",
         R"({"parameters": [{"name": "b", "type": "Bool"}], "layers": [{"name": "L", "states": [{"name": "A", "transitions": [{"to": "A", "conditions": [{"parameter": "b", "mode": "IsSet"}]}]}]}]})",
         "unknown mode 'IsSet'"},
        {"self flag on a state transition",
         R"({"layers": [{"name": "L", "states": [{"name": "A", "transitions": [{"to": "A", "canTransitionToSelf": true}]}]}]})",
         "unknown field 'canTransitionToSelf'"},
        {"negative exit time",
         R"({"layers": [{"name": "L", "states": [{"name": "A", "transitions": [{"to": "A", "hasExitTime": true, "exitTime": -1}]}]}]})",
         "'exitTime' must not be negative"},
        {"unknown track property",
         R"({"layers": [{"name": "L", "states": [{"name": "A", "tracks": [{"property": "alpha", "keys": [{"time": 0, "value": 1}]}]}]}]})",
         "track 0: unknown property 'alpha'"},
        {"key time out of range",
         R"({"layers": [{"name": "L", "states": [{"name": "A", "tracks": [{"property": "rotation", "keys": [{"time": 1.5, "value": 90}]}]}]}]})",
         "track 0 key 0: 'time' must lie in 0..1"},
        {"keys out of order",
         R"({"layers": [{"name": "L", "states": [{"name": "A", "tracks": [{"property": "rotation", "keys": [{"time": 0.5, "value": 0}, {"time": 0.2, "value": 90}]}]}]}]})",
         "key 1: keys must be in rising order of time"},
        {"bad colour",
         R"({"layers": [{"name": "L", "states": [{"name": "A", "tracks": [{"property": "color", "keys": [{"time": 0, "value": "#GG0000"}]}]}]}]})",
         "'#GG0000' is not a colour"},
        {"colour of the wrong size",
         R"({"layers": [{"name": "L", "states": [{"name": "A", "tracks": [{"property": "color", "keys": [{"time": 0, "value": [1, 0]}]}]}]}]})",
         "a colour key's 'value' must be [r, g, b(, a)]"},
        {"sprite key not a path",
         R"({"layers": [{"name": "L", "states": [{"name": "A", "tracks": [{"property": "sprite", "keys": [{"time": 0, "value": 3}]}]}]}]})",
         "a sprite key's 'value' must be a resource path"},
    };
    for (const auto& c : cases) {
        // A fresh list for each case, so a message left from one case cannot satisfy the search of
        // the next.
        std::vector<std::string> errors;
        const auto controller = Controller::ParseText(c.text, "file.controller.json", errors);
        // Several of these texts are well-formed JSON with a single bad field, and even then no
        // controller may come back.
        EXPECT_FALSE(controller) << c.what;
        const std::string all = Joined(errors);
        EXPECT_NE(all.find(c.expected), std::string::npos) << c.what << ": got\n" << all;
        // Searching backwards from position 0 can match nowhere but at the start, so this tests
        // for a prefix. The name is the one passed to ParseText.
        EXPECT_EQ(all.rfind("file.controller.json: ", 0), 0u) << c.what << ": the file comes first";
    }
}

TEST_F(AnimatorControllerFiles, ABrokenFileLoadsAsNothingAndSaysWhy) {
    // The capture has to exist before the load, since the messages are logged while loading.
    Log::Capture cap;
    // A refused file shows up as an empty result, so callers have to test what Load returns.
    EXPECT_FALSE(Resources::Load<Controller>("broken/Typo"));
    EXPECT_TRUE(cap.Contains(LogLevel::Warning, "Resource 'broken/Typo' could not be loaded"));
    EXPECT_TRUE(cap.Contains("unknown field 'lenght'"));
    EXPECT_TRUE(cap.Contains("'to' names no state of the layer: 'Yelow'")) << "all problems at once, not just the first";
    // One broken file does not keep other controllers from being found.
    EXPECT_TRUE(Resources::Exists<Controller>("Animations/TrafficLight"));
}

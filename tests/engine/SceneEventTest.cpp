// Events wired in scene files: a call names a target object, a component
// type and a method that type has made callable; the file's mistakes are
// reported with file, object and field, and a call whose target has gone is
// skipped.

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/core/TypeRegistry.h"
#include "engine/serialize/Reflector.h"
#include "engine/serialize/SceneBuilder.h"
#include "engine/serialize/SceneEvent.h"

namespace SceneEventTesting {

// Follows a wired event from scene JSON to a method call. Switch reads its onPress field through
// Reflect, the registrations make Bell's methods callable by name, and Build turns the JSON into a
// scene while gathering the errors. The first test invokes the event and then destroys its target;
// the second feeds in one mistaken call at a time and checks the single error it gives.
class Bell : public Engine::Behaviour {
public:
    int rung = 0;
    void Ring() { ++rung; }
    // Never called here; it is the second name in the list of callable methods that one error
    // message has to show.
    void Silence() {}
};

class Switch : public Engine::Behaviour {
public:
    Engine::SceneEvent onPress;
    // The field name has to match the key that SceneWithCall writes.
    void Reflect(Engine::Reflector& r) override { r.Field("onPress", onPress); }
};

} // namespace SceneEventTesting

// Scene files know the types by these strings, which differ from the C++ names: SceneEventTest::
// against the namespace SceneEventTesting. The JSON and the expected messages below use the
// strings.
ENGINE_REGISTER_TYPE(SceneEventTesting::Bell, "SceneEventTest::Bell")
ENGINE_REGISTER_TYPE(SceneEventTesting::Switch, "SceneEventTest::Switch")
ENGINE_REGISTER_METHOD(SceneEventTesting::Bell, "Ring", &SceneEventTesting::Bell::Ring)
ENGINE_REGISTER_METHOD(SceneEventTesting::Bell, "Silence", &SceneEventTesting::Bell::Silence)

namespace {

using namespace SceneEventTesting;
using Engine::Json;

Json SceneWithCall(const Json& call) {
    Json file = Json::parse(R"({"name": "Wired", "objects": [
        {"name": "Tower", "components": [{"type": "SceneEventTest::Bell"}]},
        {"name": "Plain"},
        {"name": "Button", "components": [{"type": "SceneEventTest::Switch"}]}]})");
    // Object 2 is "Button" and its component 0 is the Switch, so the order of the objects above
    // matters. The event is a list of calls, here with one entry.
    file["objects"][2]["components"][0]["onPress"] = Json::array({call});
    return file;
}

struct Built {
    std::vector<std::string> errors;
    Engine::Scene* scene = nullptr;
};

Built Build(Engine::Runtime& rt, const Json& file) {
    Built b;
    Engine::SerializeContext ctx;
    ctx.file = "Wired.scene.json";
    // The builder writes its messages into b through this pointer, so b must stay in place until
    // BuildScene returns.
    ctx.errors = &b.errors;
    // A bare pointer to a scene made by rt, so callers must keep rt alive while they use it.
    b.scene = &rt.CreateScene("Wired", -1, "", true);
    Engine::SceneBuilder::BuildScene(file, *b.scene, ctx);
    return b;
}

// Stops at the first object with that name, even if it has no T.
template <class T>
T* Find(Engine::Scene& scene, const std::string& name) {
    for (Engine::GameObject* o : scene.AllObjects())
        if (o->name() == name) return o->GetComponent<T>();
    return nullptr;
}

TEST(SceneEventTest, AWiredCallRunsTheNamedMethodOnItsTarget) {
    Engine::Runtime rt;
    Built b = Build(rt, SceneWithCall({{"target", "Tower"}, {"component", "SceneEventTest::Bell"}, {"method", "Ring"}}));
    ASSERT_TRUE(b.errors.empty()) << b.errors.front();
    auto* button = Find<Switch>(*b.scene, "Button");
    auto* bell = Find<Bell>(*b.scene, "Tower");
    ASSERT_TRUE(button && bell);
    ASSERT_TRUE(button->onPress.HasCalls());
    button->onPress.Invoke();
    button->onPress.Invoke();
    // Invoking twice shows that a call is not used up by running.
    EXPECT_EQ(bell->rung, 2);

    // The target goes: the call is skipped with a warning, nothing breaks.
    Engine::Object::Destroy(&bell->gameObject());
    // The step lets the destruction take effect. From here on bell must not be used; the test goes
    // on through button alone.
    rt.Step(0.01f);
    Engine::Log::Capture log;
    button->onPress.Invoke();
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Warning, "A scene event skips SceneEventTest::Bell.Ring: its target is gone"));
}

TEST(SceneEventTest, MistakesInTheFileAreNamedWithFileObjectAndField) {
    struct Case {
        Json call;
        std::string message;
    };
    // Each call has a single mistake: an unknown type, a method not offered, a target without the
    // component, or a target that does not exist.
    const std::vector<Case> cases = {
        {{{"target", "Tower"}, {"component", "SceneEventTest::Gong"}, {"method", "Ring"}},
         "names the unknown component type 'SceneEventTest::Gong'"},
        {{{"target", "Tower"}, {"component", "SceneEventTest::Bell"}, {"method", "Toll"}},
         "names 'Toll', which SceneEventTest::Bell does not offer (callable: Ring, Silence)"},
        {{{"target", "Plain"}, {"component", "SceneEventTest::Bell"}, {"method", "Ring"}},
         "the call's target 'Plain' has no SceneEventTest::Bell"},
        {{{"target", "Nowhere"}, {"component", "SceneEventTest::Bell"}, {"method", "Ring"}},
         "reference to a missing object 'Nowhere'"},
    };
    for (const Case& c : cases) {
        // A new runtime for each case, since every build creates a scene of the same name.
        Engine::Runtime rt;
        const Built b = Build(rt, SceneWithCall(c.call));
        // One mistake must give one message, with no follow-up errors. The assertion also guards
        // errors[0] below.
        ASSERT_EQ(b.errors.size(), 1u) << c.message;
        EXPECT_NE(b.errors[0].find("Wired.scene.json: object 'Button' component 'SceneEventTest::Switch'"),
                  std::string::npos)
            << b.errors[0];
        EXPECT_NE(b.errors[0].find(c.message), std::string::npos) << b.errors[0];
    }
}

} // namespace

// Scene and prefab files, references, cloning, validation and scene switches.
#include <algorithm>
#include <chrono>
#include <deque>
#include <filesystem>
#include <thread>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Routine.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "engine/core/TypeRegistry.h"
#include "engine/platform/Paths.h"
#include "engine/platform/Resources.h"
#include "engine/serialize/Prefab.h"
#include "engine/serialize/Reflector.h"
#include "engine/serialize/SceneBuilder.h"
#include "engine/ui/Graphic.h"

using namespace Engine;

namespace Probes {

// Both names are registered further down, so files spell the mode as a text. Slow is the member
// default, which is why a Fast read back shows that the value came from a file.
enum class Mode { Slow, Fast };

struct Span {
    float Minimum = 0, Maximum = 0;
    void Reflect(Reflector& r) {
        r.Field("Minimum", Minimum);
        r.Field("Maximum", Maximum);
    }
};

// Shared by every Probe and kept between tests, so SetUp empties it. The order of entries is the
// order in which probes woke and were destroyed, and tests compare positions in it.
std::vector<std::string> gEvents;

// Carries fields of many kinds (text, references to an object and to a component, number, enum,
// list, colour, nested struct), so that one component exercises the serializer broadly. Its
// defaults differ from what the tests expect to read back.
class Probe : public Behaviour {
public:
    std::string label;
    Ref<GameObject> target;
    Ref<Probe> partner;
    float speed = 1.0f;
    Mode mode = Mode::Slow;
    std::vector<Vector2> points;
    Color tint = Colors::White;
    Span range;

    // The keys are the names that scene and prefab files must use. A key in a file that matches
    // none of them is reported, as the validation test shows with 'lable'.
    void Reflect(Reflector& r) override {
        r.Field("label", label);
        r.Field("target", target);
        r.Field("partner", partner);
        r.Field("speed", speed);
        r.Field("mode", mode);
        r.Field("points", points);
        r.Field("tint", tint);
        r.Field("range", range);
    }
    // Writes the target's name after a colon, or nothing if there is no target. A probe labelled
    // first that points at Light gives first.Awake:Light, which proves that the reference was
    // already resolved at that moment.
    void Awake() override {
        // References are in place before anyone wakes.
        gEvents.push_back(label + ".Awake" + (target ? ":" + target->name() : ""));
    }
    void OnDestroy() override { gEvents.push_back(label + ".OnDestroy"); }
};

class Settings : public ScriptableObject {
public:
    int Count = 0;
    AssetRef<Prefab> Template;
    void Reflect(Reflector& r) override {
        r.Field("Count", Count);
        // The key in the data file is Prefab although the member is Template. Renaming the key to
        // match the member would leave Template unset when data/Settings is read.
        r.Field("Prefab", Template);
    }
};

} // namespace Probes

ENGINE_ENUM_NAMES(Probes::Mode, {"Slow", Probes::Mode::Slow}, {"Fast", Probes::Mode::Fast})
ENGINE_REGISTER_TYPE(Probes::Probe, "Test::Probe")
ENGINE_REGISTER_TYPE(Probes::Settings, "Test::Settings")

namespace Probes {

// An asset kind that remembers each time a file of it is read.
class Counted : public Object {};
// SetUp does not empty this list. A test that counts loads has to clear it first, or it also
// counts what earlier tests read.
std::vector<std::string> gCountedLoads;

// Ignores the path on disk and never opens the file: it notes the resource path and hands back a
// fresh object. The list therefore shows how often the loader was called, not how often a resource
// was asked for.
Resources::LoadResult LoadCounted(const std::filesystem::path&, const std::string& resourcePath) {
    gCountedLoads.push_back(resourcePath);
    return {std::make_shared<Counted>(), ""};
}

} // namespace Probes

// The parentheses keep the vector one macro argument, which matters as soon as the list holds a
// second extension and with it a comma.
ENGINE_REGISTER_ASSET(Probes::Counted, (std::vector<std::string>{".counted"}), Probes::LoadCounted)

namespace {

// Points the engine at the fixture assets for one test. The path is set first, so that the
// settings reload and later loads work with that folder, and loaded resources are dropped so that
// nothing read from another folder is served.
struct SceneFixture : ::testing::Test {
    void SetUp() override {
        Paths::SetAssetsPath(std::string(KORVANE_TEST_FIXTURES) + "/engine");
        ProjectSettings::Reload();
        Resources::UnloadAll();
        Probes::gEvents.clear();
    }
    // The assets path outlives the test, so it is put back, and settings and resources are renewed
    // in the same order as in SetUp. Otherwise later tests in this process would read the
    // fixtures.
    void TearDown() override {
        Paths::SetAssetsPath(KORVANE_ASSETS_DIR);
        ProjectSettings::Reload();
        Resources::UnloadAll();
    }
};

// Gives null both when nothing is at the path and when the object there has no Probe. Callers that
// use the result at once rely on the fixture scene holding that probe.
Probes::Probe* ProbeOn(const char* path) {
    GameObject* g = GameObject::Find(path);
    return g ? g->GetComponent<Probes::Probe>() : nullptr;
}

} // namespace

// Follows one scene from the request to its finished objects: the switch at the end of the frame,
// plain object data, references by path and by id, then the layers of a prefab instance.
TEST_F(SceneFixture, LoadsSceneWithPrefabInstanceOverridesAndReferences) {
    Runtime rt;
    SceneManager::LoadScene(0);
    EXPECT_EQ(SceneManager::GetActiveScene().name(), "Untitled") << "a load switches at the end of the frame";
    rt.Step(0.01f);
    Scene& scene = SceneManager::GetActiveScene();
    EXPECT_EQ(scene.name(), "First");
    EXPECT_EQ(scene.buildIndex(), 0);

    GameObject* light = GameObject::Find("Map/Light");
    ASSERT_NE(light, nullptr);
    EXPECT_EQ(light->tag(), "TrafficLight");
    EXPECT_EQ(light->layer(), 9);
    EXPECT_NEAR(light->transform().position().y, 2.0f, 1e-5f);
    EXPECT_NEAR(light->transform().rotationZ(), 90.0f, 1e-5f);

    auto* manager = ProbeOn("Manager");
    ASSERT_NE(manager, nullptr);
    // Compares addresses, so an equal-looking object elsewhere would not pass.
    EXPECT_EQ(manager->target.Get(), light);

    GameObject* car = GameObject::Find("Map/Car1");
    ASSERT_NE(car, nullptr);
    EXPECT_EQ(car->tag(), "Vehicle");
    EXPECT_EQ(ProbeOn("Map/Light")->target.Get(), car) << "@id reaches a prefab instance";
    auto* carProbe = car->GetComponent<Probes::Probe>();
    EXPECT_EQ(carProbe->label, "overridden");
    EXPECT_EQ(carProbe->mode, Probes::Mode::Fast) << "the prefab's own values stay where not overridden";
    EXPECT_FLOAT_EQ(carProbe->speed, 3.5f);
    ASSERT_EQ(carProbe->points.size(), 2u);
    EXPECT_FLOAT_EQ(carProbe->points[1].y, 1.0f);
    // An alpha of 128 out of 255 is about 0.50196. The narrow tolerance tells it from a plain 0.5.
    EXPECT_NEAR(carProbe->tint.a, 128.0f / 255.0f, 1e-6f);
    EXPECT_FLOAT_EQ(carProbe->range.Maximum, 2.0f);
    ASSERT_TRUE(carProbe->target);
    EXPECT_EQ(carProbe->target->name(), "Icon") << "prefab references are relative to the prefab root";
    // Overriding fields of the prefab's Probe must change that component, not add a second one
    // beside it.
    EXPECT_EQ(car->GetComponents<Probes::Probe>().size(), 1u);

    // Awake ran once everything, references included, was in place.
    EXPECT_NE(std::find(Probes::gEvents.begin(), Probes::gEvents.end(), "first.Awake:Light"), Probes::gEvents.end());
}

TEST_F(SceneFixture, SceneChangeDestroysEverythingButKeptObjectsAndEndsRoutines) {
    Runtime rt;
    SceneManager::LoadScene(0);
    rt.Step(0.01f);
    GameObject* kept = GameObject::Create("Kept");
    GameObject::DontDestroyOnLoad(kept);
    // A Ref can be asked later whether its object still exists. A raw pointer to Light would
    // dangle after the switch.
    Ref<GameObject> light(GameObject::Find("Map/Light"));

    struct R {
        // A static function with a pointer parameter, because a coroutine keeps copies of its
        // parameters in its own frame. A capturing lambda's captures would be gone once the lambda
        // object is.
        static Routine Later(bool* ran) {
            co_await WaitForSeconds{5.0f};
            *ran = true;
        }
    };
    bool ran = false;
    ProbeOn("Manager")->StartCoroutine(R::Later(&ran));

    std::vector<std::string> changed;
    // Subscribed after the first scene is active, so the list holds the switch to Second and
    // nothing before it.
    SceneManager::activeSceneChanged().Subscribe([&](Scene& s) { changed.push_back(s.name()); });
    SceneManager::LoadScene(1);
    rt.Step(0.01f);
    EXPECT_FALSE(light);
    EXPECT_TRUE(Ref<GameObject>(kept));
    EXPECT_EQ(changed, (std::vector<std::string>{"Second"}));
    EXPECT_FLOAT_EQ(Time::fixedDeltaTime(), 0.01f) << "scene settings apply";
    // Six seconds pass the routine's wait of five, so a routine that had survived the switch would
    // have set the flag by now.
    rt.Advance(6.0f, 0.1f);
    EXPECT_FALSE(ran);
    EXPECT_EQ(rt.scheduler().activeCount(), 0u);
    // The old scene's objects were torn down before the new ones woke.
    const auto firstDestroy = std::find(Probes::gEvents.begin(), Probes::gEvents.end(), "first.OnDestroy");
    const auto secondAwake = std::find(Probes::gEvents.begin(), Probes::gEvents.end(), "second.Awake");
    // Both iterators point into the same list, so their order is the order in time. A destroy
    // event that never came would be end(), which is less than nothing, and the check fails.
    EXPECT_LT(firstDestroy, secondAwake);
}

TEST_F(SceneFixture, AsyncLoadHoldsAtNinetyPercentUntilActivationIsAllowed) {
    Runtime rt;
    auto op = SceneManager::LoadSceneAsync(1);
    ASSERT_TRUE(op);
    // Set before the first step, so that no frame can finish the load unheld.
    op->allowSceneActivation = false;
    int completed = 0;
    op->completed.Subscribe([&](AsyncOperation&) { ++completed; });
    std::vector<float> progress;
    // More frames than the load needs, so the last values show the hold and not a load still under
    // way.
    for (int i = 0; i < 10; ++i) {
        rt.Step(0.01f);
        progress.push_back(op->progress());
    }
    EXPECT_FLOAT_EQ(progress.back(), 0.9f);
    // Equal neighbours count as sorted, so the run of repeated 0.9 values passes and a step
    // backwards does not.
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
    EXPECT_LT(progress.front(), 0.9f) << "progress moves before it holds";
    EXPECT_FALSE(op->isDone());
    EXPECT_EQ(SceneManager::GetActiveScene().name(), "Untitled");
    op->allowSceneActivation = true;
    rt.Step(0.01f);
    EXPECT_TRUE(op->isDone());
    EXPECT_FLOAT_EQ(op->progress(), 1.0f);
    EXPECT_EQ(completed, 1);
    EXPECT_EQ(SceneManager::GetActiveScene().name(), "Second");
}

TEST_F(SceneFixture, ABackgroundLoadReadsTheAssetsItsSceneNamesBeforeTheSwitch) {
    Runtime rt;
    // Replaces the project's own list, so index 1 means Prepared here and not Second as in the
    // other tests.
    rt.sceneManager().SetBuildList({"scenes/First.scene.json", "scenes/Prepared.scene.json"});
    Probes::gCountedLoads.clear();
    auto op = SceneManager::LoadSceneAsync(1);
    ASSERT_TRUE(op);
    op->allowSceneActivation = false;
    // Steps until the hold is reached, with 30 frames as the limit so that a stuck load fails the
    // check below instead of hanging the run.
    for (int i = 0; i < 30 && op->progress() < 0.9f; ++i) rt.Step(0.01f);
    EXPECT_FLOAT_EQ(op->progress(), 0.9f);
    EXPECT_EQ(SceneManager::GetActiveScene().name(), "Untitled") << "held until activation is allowed";
    // The scene's own asset and the one its prefab names, each read once.
    auto loads = Probes::gCountedLoads;
    // The order of the reads is not part of the rule, so a copy is sorted before comparing. A
    // resource read twice would appear twice and fail.
    std::sort(loads.begin(), loads.end());
    EXPECT_EQ(loads, (std::vector<std::string>{"data/inside", "data/thing"}));

    op->allowSceneActivation = true;
    rt.Step(0.01f);
    ASSERT_EQ(SceneManager::GetActiveScene().name(), "Prepared");
    EXPECT_NE(ProbeOn("Holder"), nullptr);
    // This load must be served from memory: the loader would otherwise add a third entry to the
    // list checked next.
    EXPECT_TRUE(Resources::Load<Probes::Counted>("data/thing"));
    EXPECT_EQ(Probes::gCountedLoads.size(), 2u) << "the build finds them loaded";
    // A text that names no file is not remembered as a missing asset.
    Log::Capture log;
    EXPECT_FALSE(Resources::Load<Probes::Counted>("data/missing"));
    EXPECT_TRUE(log.Contains("Resource not found: 'data/missing'"));
}

TEST_F(SceneFixture, ABackgroundLoadsPreparationShowsInItsProgressAndEndsInAFixedNumberOfFrames) {
    Runtime rt;
    // Steps slower than a frame's budget: the preparation would take many
    // frames, but is done at the end of its last one.
    const auto shipped = SceneManager::ScenePreparerHook();
    int ran = 0;
    // Swaps in a preparer that ignores the scene's JSON and queues steps of known cost, so that
    // the frame count depends on the limit alone.
    SceneManager::SetScenePreparer([&ran](const Json&, std::deque<SceneManager::PreparationStep>& steps) {
        for (int i = 0; i < 400; ++i)
            steps.push_back({[&ran](std::deque<SceneManager::PreparationStep>&) {
                // At least half a millisecond each, so 400 steps take no less than 0.2 seconds in
                // all.
                std::this_thread::sleep_for(std::chrono::microseconds(500));
                ++ran;
            }});
    });
    auto op = SceneManager::LoadSceneAsync(1);
    ASSERT_TRUE(op);
    std::vector<float> progress;
    int frames = 0;
    // The bound of 100 turns an operation that never finishes into a failed check.
    while (!op->isDone() && frames < 100) {
        rt.Step(0.01f);
        ++frames;
        progress.push_back(op->progress());
    }
    // The hook is set through a static call and holds a reference to the local counter, so it must
    // be replaced before that counter goes out of scope.
    SceneManager::SetScenePreparer(shipped);
    EXPECT_TRUE(op->isDone());
    EXPECT_EQ(ran, 400);
    // Read, parse, then the preparation's frames; the last one switches.
    EXPECT_EQ(frames, 1 + SceneManager::PreparationFrames);
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
    EXPECT_TRUE(std::any_of(progress.begin(), progress.end(), [](float f) { return f > 0.3f && f < 0.9f; }))
        << "the progress follows the steps done";
}

TEST_F(SceneFixture, ABrokenSceneFileInABackgroundLoadIsAnErrorNamingTheFile) {
    Runtime rt;
    rt.sceneManager().SetBuildList({"scenes/First.scene.json", "scenes/NotJson.scene.json"});
    Log::Capture log;
    auto op = SceneManager::LoadSceneAsync(1);
    // The operation exists although the file is broken: the content is looked at in later frames,
    // so the error can come through the log alone.
    ASSERT_TRUE(op);
    rt.StepFrames(5, 0.01f);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "Scene file scenes/NotJson.scene.json is not valid JSON"));
    EXPECT_FALSE(op->isDone());
    EXPECT_EQ(SceneManager::GetActiveScene().name(), "Untitled");
    // The loader goes on: the next load still switches.
    SceneManager::LoadScene(0);
    rt.Step(0.01f);
    EXPECT_EQ(SceneManager::GetActiveScene().name(), "First");
}

TEST_F(SceneFixture, BadBuildIndexIsAnErrorAndChangesNothing) {
    Runtime rt;
    Log::Capture log;
    SceneManager::LoadScene(7);
    // One index lies past the end of the list and one below zero. The immediate load returns
    // nothing to test, the background one answers with null, and each logs once, hence the count
    // of two.
    EXPECT_EQ(SceneManager::LoadSceneAsync(-1), nullptr);
    rt.Step(0.01f);
    EXPECT_EQ(SceneManager::GetActiveScene().name(), "Untitled");
    EXPECT_EQ(log.Count("build index"), 2);
}

TEST_F(SceneFixture, ValidationNamesFileObjectAndField) {
    Runtime rt;
    const auto path = std::string(KORVANE_TEST_FIXTURES) + "/engine/broken/Broken.scene.json";
    std::ifstream in(path);
    const Json file = Json::parse(in);
    std::vector<std::string> errors;
    SerializeContext ctx;
    ctx.file = "broken/Broken.scene.json";
    // With a list given here the messages are gathered in it, and building goes on past each one,
    // so a single pass finds faults in several objects.
    ctx.errors = &errors;
    Scene& scene = rt.CreateScene("check", -1, "", true);
    SceneBuilder::BuildScene(file, scene, ctx, /*activate=*/false);
    // Looks for a part of a message, so a check can leave out the file name that the first one
    // spells in full.
    auto has = [&](const std::string& text) {
        return std::any_of(errors.begin(), errors.end(), [&](const std::string& e) { return e.find(text) != std::string::npos; });
    };
    EXPECT_TRUE(has("broken/Broken.scene.json: object 'A' component 'Test::Probe': unknown field 'lable'"));
    EXPECT_TRUE(has("object 'A' component 'Test::Probe' field 'speed': expected a number, got a text"));
    EXPECT_TRUE(has("field 'target': reference to a missing object 'Nowhere/Else'"));
    EXPECT_TRUE(has("object 'B': unknown tag 'NoSuchTag'"));
    EXPECT_TRUE(has("unknown component type 'Test::Missing'"));
    EXPECT_TRUE(has("missing prefab 'prefabs/NotThere'"));
    // Six texts are looked for above, so a seventh message, such as a follow-up to a fault already
    // named, fails here.
    EXPECT_EQ(errors.size(), 6u);
    EXPECT_TRUE(Probes::gEvents.empty()) << "validation wakes nothing";
}

TEST_F(SceneFixture, InstantiateCloneRemapsInnerReferencesAndKeepsOuterOnes) {
    Runtime rt;
    GameObject* outside = GameObject::Create("Outside");
    GameObject* root = GameObject::Create("Root");
    // The root is off while it is put together, and the events of switching it on are cleared
    // afterwards, so the final list holds the copy's alone.
    root->SetActive(false);
    GameObject* child = GameObject::Create("Child");
    child->transform().SetParent(&root->transform());
    child->transform().SetLocalPosition({0, 2, 0});
    auto* a = root->AddComponent<Probes::Probe>();
    a->label = "root";
    a->target = child;
    a->speed = 9;
    auto* b = child->AddComponent<Probes::Probe>();
    b->label = "child";
    b->target = outside;
    b->partner = a;
    root->SetActive(true);
    Probes::gEvents.clear();

    GameObject* copy = Instantiate(*root, Vector3{10, 0, 0}, 0.0f);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->name(), "Root(Clone)");
    auto* ca = copy->GetComponent<Probes::Probe>();
    GameObject* copyChild = &copy->transform().GetChild(0)->gameObject();
    auto* cb = copyChild->GetComponent<Probes::Probe>();
    EXPECT_EQ(ca->target.Get(), copyChild) << "inside the copy, references point into the copy";
    EXPECT_EQ(cb->partner.Get(), ca);
    EXPECT_EQ(cb->target.Get(), outside) << "references outside the copy are kept";
    EXPECT_FLOAT_EQ(ca->speed, 9);
    // The copy's root is placed at x 10 and y 0, so the child's local offset of 2 is also its
    // world height.
    EXPECT_NEAR(copyChild->transform().position().y, 2.0f, 1e-5f);
    EXPECT_NEAR(copy->transform().position().x, 10.0f, 1e-5f);
    // The root wakes before its child. The suffix goes to the root's name alone: the copied child
    // still reports as Child.
    EXPECT_EQ(Probes::gEvents, (std::vector<std::string>{"root.Awake:Child", "child.Awake:Outside"}));
}

TEST_F(SceneFixture, InstantiatePrefabAndDataAssets) {
    Runtime rt;
    auto settings = Resources::Load<Probes::Settings>("data/Settings");
    ASSERT_TRUE(settings);
    EXPECT_EQ(settings->Count, 7);
    ASSERT_TRUE(settings->Template);
    GameObject* car = Instantiate(*settings->Template.Get(), Vector3{1, 1, 0}, 45.0f);
    ASSERT_NE(car, nullptr);
    EXPECT_EQ(car->name(), "Car(Clone)");
    EXPECT_EQ(car->GetComponent<Probes::Probe>()->target->name(), "Icon");
    EXPECT_NEAR(car->transform().rotationZ(), 45.0f, 1e-5f);

    Log::Capture log;
    EXPECT_FALSE(Resources::Load<Probes::Settings>("data/Nope"));
    // The fixture folder is itself called engine, so this path leads back to the very file loaded
    // above. The refusal is therefore due to the way out of the folder, not to a missing file.
    EXPECT_FALSE(Resources::Load<Probes::Settings>("../engine/data/Settings")) << "no escaping the assets folder";
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "Resource not found: 'data/Nope'"));
}

TEST_F(SceneFixture, LoadAllListsEachResourceOnce) {
    // Two files of one name (a picture and its description) are one resource.
    const auto texts = Resources::LoadAll<TextAsset>("data/texts");
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0]->text, "bye\n");
    EXPECT_EQ(texts[1]->text, "hello\n") << "the first extension in the loader's order wins";
}

TEST_F(SceneFixture, ComponentKeyLeavesTypeFreeForFields) {
    Runtime rt;
    // In Bar the component key names the class, so type is free to be the Image's own field. Old
    // has no component key, and there type is taken as the class name.
    const Json file = Json::parse(R"({"name": "S", "objects": [
        {"name": "Bar", "components": [{"component": "Engine::UI::Image", "type": "Filled", "fillAmount": 0.25}]},
        {"name": "Old", "components": [{"type": "Engine::UI::Image", "fillAmount": 0.5}]}
    ]})");
    std::vector<std::string> errors;
    SerializeContext ctx;
    ctx.file = "inline";
    ctx.errors = &errors;
    Scene& scene = rt.CreateScene("s", -1, "", true);
    SceneBuilder::BuildScene(file, scene, ctx);
    // The message is evaluated only when the check fails, so front() is not called on an empty
    // list.
    EXPECT_TRUE(errors.empty()) << errors.front();
    auto* bar = GameObject::Find("Bar")->GetComponent<Image>();
    EXPECT_EQ(bar->type, Image::Type::Filled);
    EXPECT_FLOAT_EQ(bar->fillAmount(), 0.25f);
    EXPECT_FLOAT_EQ(GameObject::Find("Old")->GetComponent<Image>()->fillAmount(), 0.5f);
    // Copies are written in the new form and read back the same.
    GameObject* copy = Instantiate(*GameObject::Find("Bar"));
    EXPECT_EQ(copy->GetComponent<Image>()->type, Image::Type::Filled);
}

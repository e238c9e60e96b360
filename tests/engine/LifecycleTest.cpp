// Lifecycle calls in the order the game relies on.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "engine/core/TypeRegistry.h"

using namespace Engine;

namespace {

// Drives a small world by hand and checks which engine callbacks run and in what order. Recorder
// components append "label.Call" strings to one shared list, so the order between objects shows as
// well as the order within one. The usual path is to build an object inactive, add and label a
// Recorder, activate it, step the Runtime and compare the list. Tests clear the list between
// phases; where they don't, the expected list is cumulative.
std::vector<std::string> gCalls;

class Recorder : public Behaviour {
public:
    std::string label = "r";
    void Awake() override { gCalls.push_back(label + ".Awake"); }
    void OnEnable() override { gCalls.push_back(label + ".OnEnable"); }
    void Start() override { gCalls.push_back(label + ".Start"); }
    void FixedUpdate() override { gCalls.push_back(label + ".FixedUpdate"); }
    void Update() override { gCalls.push_back(label + ".Update"); }
    void LateUpdate() override { gCalls.push_back(label + ".LateUpdate"); }
    void OnDisable() override { gCalls.push_back(label + ".OnDisable"); }
    void OnDestroy() override { gCalls.push_back(label + ".OnDestroy"); }
    // The flag picks the entry: true logs ".Pause", false logs ".Resume".
    void OnApplicationPause(bool p) override { gCalls.push_back(label + (p ? ".Pause" : ".Resume")); }
};

Recorder* Add(GameObject& g, const std::string& label) {
    auto* r = g.AddComponent<Recorder>();
    r->label = label;
    return r;
}

// Label set after construction, so Awake/OnEnable at AddComponent carry the
// default label; tests that care build on an inactive object first.
class LifecycleTest : public ::testing::Test {
protected:
    // The list is a global that outlives each fixture, so entries from an earlier test would
    // otherwise show up in this one's comparisons.
    void SetUp() override { gCalls.clear(); }
    // Built before the test body runs, which makes it the current world by the time objects are
    // created.
    Runtime rt;
};

std::vector<std::string> Calls() { return gCalls; }

} // namespace

TEST_F(LifecycleTest, AwakeEnableStartThenFixedUpdateLateUpdate) {
    GameObject* g = GameObject::Create("a");
    g->SetActive(false);
    Add(*g, "a");
    EXPECT_TRUE(gCalls.empty()) << "an inactive object does not wake";
    g->SetActive(true);
    // Both calls come from inside SetActive, before any frame has run; Start waits for the first
    // step.
    EXPECT_EQ(Calls(), (std::vector<std::string>{"a.Awake", "a.OnEnable"}));
    gCalls.clear();
    rt.Step(0.02f); // exactly one fixed step
    EXPECT_EQ(Calls(), (std::vector<std::string>{"a.Start", "a.FixedUpdate", "a.Update", "a.LateUpdate"}));
}

TEST_F(LifecycleTest, DeactivatingParentStopsChildrenAndReactivatingDoesNotWakeTwice) {
    GameObject* parent = GameObject::Create("p");
    parent->SetActive(false);
    GameObject* child = GameObject::Create("c");
    // Under an inactive parent the child is inactive too, though its own flag stays on. Its
    // Recorder can therefore be labelled before anything wakes.
    child->transform().SetParent(&parent->transform());
    Add(*parent, "p");
    Add(*child, "c");
    parent->SetActive(true);
    // This frame also gets Start out of the way. Fixed time carries over between frames, but the
    // three steps here add up to 0.015 s, still below the 0.02 s of one fixed step.
    rt.Step(0.005f); // shorter than a fixed step: no FixedUpdate in these frames
    gCalls.clear();

    parent->SetActive(false);
    EXPECT_EQ(Calls(), (std::vector<std::string>{"p.OnDisable", "c.OnDisable"}));
    // activeInHierarchy takes the ancestors into account, activeSelf is the object's own flag;
    // only the first changes when a parent is switched off.
    EXPECT_FALSE(child->activeInHierarchy());
    EXPECT_TRUE(child->activeSelf());
    gCalls.clear();
    rt.Step(0.005f);
    EXPECT_TRUE(gCalls.empty()) << "nothing under an inactive parent updates";

    parent->SetActive(true);
    EXPECT_EQ(Calls(), (std::vector<std::string>{"p.OnEnable", "c.OnEnable"}));
    gCalls.clear();
    rt.Step(0.005f);
    // Each kind of call is a pass over all behaviours: every Update comes before the first
    // LateUpdate. Start is absent because it ran before the parent was switched off.
    EXPECT_EQ(Calls(), (std::vector<std::string>{"p.Update", "c.Update", "p.LateUpdate", "c.LateUpdate"}));
}

TEST_F(LifecycleTest, ChildKeptOffStaysOffWhenParentReturns) {
    GameObject* parent = GameObject::Create("p");
    GameObject* child = GameObject::Create("c");
    child->transform().SetParent(&parent->transform());
    // The child's own flag goes off before the parent's, so bringing the parent back must not
    // overwrite it.
    child->SetActive(false);
    parent->SetActive(false);
    parent->SetActive(true);
    EXPECT_FALSE(child->activeInHierarchy());
}

TEST_F(LifecycleTest, DisablingBehaviourCallsOnDisableAndStopsUpdates) {
    GameObject* g = GameObject::Create("a");
    g->SetActive(false);
    Recorder* r = Add(*g, "a");
    g->SetActive(true);
    rt.Step(0.016f);
    gCalls.clear();
    r->SetEnabled(false);
    EXPECT_EQ(Calls(), (std::vector<std::string>{"a.OnDisable"}));
    rt.Step(0.016f);
    // The list was not cleared before the step, so a stray Update would show as an extra entry.
    EXPECT_EQ(Calls(), (std::vector<std::string>{"a.OnDisable"}));
    r->SetEnabled(true);
    EXPECT_EQ(gCalls.back(), "a.OnEnable");
}

TEST_F(LifecycleTest, StartWaitsUntilFirstEnabledFrame) {
    GameObject* g = GameObject::Create("a");
    g->SetActive(false);
    Recorder* r = Add(*g, "a");
    // Awake depends on the object being active, while OnEnable and Start also need the behaviour
    // enabled. Switching it off before activation separates the two.
    r->SetEnabled(false);
    g->SetActive(true);
    EXPECT_EQ(Calls(), (std::vector<std::string>{"a.Awake"})) << "Awake comes even for a disabled behaviour";
    rt.Step(0.005f);
    EXPECT_EQ(Calls(), (std::vector<std::string>{"a.Awake"}));
    r->SetEnabled(true);
    rt.Step(0.005f);
    EXPECT_EQ(Calls(), (std::vector<std::string>{"a.Awake", "a.OnEnable", "a.Start", "a.Update", "a.LateUpdate"}));
}

TEST_F(LifecycleTest, DestroyIsDeferredToEndOfFrameAndRefsGoFalse) {
    GameObject* g = GameObject::Create("a");
    g->SetActive(false);
    Recorder* r = Add(*g, "a");
    g->SetActive(true);
    // Refs are taken while the object lives, since they can be tested after it is gone; the raw
    // pointers g and r cannot be used by then.
    Ref<GameObject> ref(g);
    Ref<Recorder> rref(r);

    // Destroys its target from inside Update and at once records whether a new Ref to it still
    // tests true. Clearing target makes it act only once.
    struct Killer : Behaviour {
        GameObject* target = nullptr;
        bool sawAliveAfterDestroy = false;
        void Update() override {
            if (!target) return;
            Object::Destroy(target);
            sawAliveAfterDestroy = Ref<GameObject>(target) ? true : false;
            target = nullptr;
        }
    };
    auto* killer = GameObject::Create("k")->AddComponent<Killer>();
    killer->target = g;
    gCalls.clear();
    rt.Step(0.005f);
    EXPECT_TRUE(killer->sawAliveAfterDestroy) << "still there during the frame";
    EXPECT_FALSE(ref);
    EXPECT_FALSE(rref);
    // It updated in the frame it was destroyed (before the killer ran), got no
    // LateUpdate after that, then went.
    EXPECT_EQ(Calls(), (std::vector<std::string>{"a.Start", "a.Update", "a.OnDisable", "a.OnDestroy"}));
}

TEST_F(LifecycleTest, DestroyWithDelayCountsGameTime) {
    GameObject* g = GameObject::Create("a");
    Ref<GameObject> ref(g);
    // The delay runs on scaled time: 5 s at scale 0 add nothing, 0.9 s stays short of the 1.0 s
    // asked for, and 0.2 s more makes 1.1 s.
    Object::Destroy(g, 1.0f);
    Time::SetTimeScale(0.0f);
    rt.Advance(5.0f, 0.1f);
    EXPECT_TRUE(ref) << "paused game time holds a delayed destroy";
    Time::SetTimeScale(1.0f);
    rt.Advance(0.9f, 0.1f);
    EXPECT_TRUE(ref);
    rt.Advance(0.2f, 0.1f);
    EXPECT_FALSE(ref);
}

TEST_F(LifecycleTest, DestroyingParentDestroysChildrenWithOnDestroyOnlyIfAwoken) {
    GameObject* parent = GameObject::Create("p");
    parent->SetActive(false);
    Add(*parent, "p");
    GameObject* child = GameObject::Create("c");
    child->transform().SetParent(&parent->transform());
    Add(*child, "c");
    parent->SetActive(true);
    GameObject* sleeper = GameObject::Create("s");
    // Switched off by its own flag before it gets a Recorder or a parent, so joining the active
    // parent does not wake it.
    sleeper->SetActive(false);
    Add(*sleeper, "s");
    sleeper->transform().SetParent(&parent->transform());
    Ref<GameObject> childRef(child);
    gCalls.clear();
    rt.Step(0.005f);
    gCalls.clear();
    Object::Destroy(parent);
    rt.Step(0.005f);
    EXPECT_FALSE(childRef);
    // The whole subtree is disabled before any part of it gets OnDestroy, parent first in both
    // passes.
    EXPECT_EQ(Calls(), (std::vector<std::string>{"p.OnDisable", "c.OnDisable", "p.OnDestroy", "c.OnDestroy"}))
        << "the never-awoken sleeper gets no OnDestroy";
}

TEST_F(LifecycleTest, DestroyingAComponentLeavesTheObject) {
    GameObject* g = GameObject::Create("a");
    g->SetActive(false);
    Recorder* r = Add(*g, "a");
    g->SetActive(true);
    // Destroy only marks the component: lookups skip it immediately, but OnDestroy comes with the
    // next step.
    Object::Destroy(r);
    EXPECT_EQ(g->GetComponent<Recorder>(), nullptr) << "a component marked for destruction is no longer found";
    rt.Step(0.016f);
    EXPECT_EQ(gCalls.back(), "a.OnDestroy");
    EXPECT_TRUE(Ref<GameObject>(g));
}

TEST_F(LifecycleTest, ApplicationPauseReachesActiveBehaviours) {
    GameObject* g = GameObject::Create("a");
    g->SetActive(false);
    Add(*g, "a");
    g->SetActive(true);
    GameObject* off = GameObject::Create("b");
    off->SetActive(false);
    Add(*off, "b");
    gCalls.clear();
    // Delivered during the call itself, so no step is needed before checking the list.
    rt.SendApplicationPause(true);
    rt.SendApplicationPause(false);
    EXPECT_EQ(Calls(), (std::vector<std::string>{"a.Pause", "a.Resume"}));
}

TEST_F(LifecycleTest, FixedStepsFollowScaledTime) {
    GameObject* g = GameObject::Create("a");
    g->SetActive(false);
    Add(*g, "a");
    g->SetActive(true);
    auto fixedCount = [] { return std::count(gCalls.begin(), gCalls.end(), "a.FixedUpdate"); };
    gCalls.clear();
    // One frame is half a fixed step, so the count of 5 relies on leftover time being carried from
    // frame to frame.
    rt.StepFrames(10, 0.01f); // 0.1 s of game time = 5 steps of 0.02
    EXPECT_EQ(fixedCount(), 5);
    gCalls.clear();
    Time::SetTimeScale(0.0f);
    rt.StepFrames(100, 0.01f);
    EXPECT_EQ(fixedCount(), 0) << "time scale 0 freezes the fixed steps";
    EXPECT_EQ(Time::deltaTime(), 0.0f);
    EXPECT_GT(Time::unscaledDeltaTime(), 0.0f);
}

TEST_F(LifecycleTest, ExceptionInUpdateIsLoggedAndOthersRun) {
    struct Thrower : Behaviour {
        void Update() override { throw std::runtime_error("boom {0}"); }
    };
    // Added before the Recorder, so its Update throws first; if the exception ended the pass,
    // "a.Update" would be missing.
    GameObject::Create("t")->AddComponent<Thrower>();
    GameObject* g = GameObject::Create("a");
    g->SetActive(false);
    Add(*g, "a");
    g->SetActive(true);
    gCalls.clear();
    rt.Step(0.016f);
    EXPECT_NE(std::find(gCalls.begin(), gCalls.end(), "a.Update"), gCalls.end());
}

TEST_F(LifecycleTest, MissingReferenceThrowsInsteadOfCrashing) {
    Ref<GameObject> ref(GameObject::Create("gone"));
    Object::Destroy(ref.Get());
    rt.Step(0.016f);
    // Going through the Ref checks that the object still exists, so the access throws rather than
    // reading a freed object.
    EXPECT_THROW((void)ref->name(), MissingReferenceException);
}

// Uses no fixture, because the fixture's own Runtime would still be current at the end and
// HasCurrent would stay true.
TEST(RuntimeTest, DestroyingWorldsOutOfOrderLeavesALiveOneCurrent) {
    auto a = std::make_unique<Runtime>();
    auto b = std::make_unique<Runtime>();
    EXPECT_EQ(&Runtime::Current(), b.get());
    a.reset();
    ASSERT_TRUE(Runtime::HasCurrent());
    EXPECT_EQ(&Runtime::Current(), b.get());
    b.reset();
    EXPECT_FALSE(Runtime::HasCurrent());
}

TEST_F(LifecycleTest, AParentWakingAlreadySeesItsChildrenActive) {
    // Looks up the Recorders below it from inside its own callbacks and keeps the counts, so the
    // test can check afterwards what was visible at that moment.
    struct Counter : Behaviour {
        size_t seenInAwake = 0, seenInEnable = 0;
        void Awake() override { seenInAwake = GetComponentsInChildren<Recorder>().size(); }
        void OnEnable() override { seenInEnable = GetComponentsInChildren<Recorder>().size(); }
    };
    GameObject* group = GameObject::Create("group");
    group->SetActive(false);
    auto* counter = group->AddComponent<Counter>();
    for (const char* n : {"a", "b"}) {
        GameObject* lane = GameObject::Create(n);
        lane->transform().SetParent(&group->transform());
        Add(*lane, n);
    }
    group->SetActive(true);
    EXPECT_EQ(counter->seenInAwake, 2u);
    EXPECT_EQ(counter->seenInEnable, 2u);
    // Siblings wake one at a time: "a" gets both Awake and OnEnable before "b" gets Awake. Counter
    // is not a Recorder and leaves no entries.
    EXPECT_EQ(Calls(), (std::vector<std::string>{"a.Awake", "a.OnEnable", "b.Awake", "b.OnEnable"}));
}

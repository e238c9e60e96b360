// The animator's state machine as the lights, status icons, HUD and
// end-screen stars drive it.
#include <cmath>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "engine/platform/Paths.h"
#include "engine/platform/Resources.h"
#include "engine/serialize/Prefab.h"
#include "engine/serialize/SceneBuilder.h"

using namespace Engine;

namespace {

// Drives animators as a game would: a test makes an object with a fixture controller, sets
// parameters or calls Play, steps the Runtime and reads back the current state. Setting a
// parameter moves nothing by itself, because transitions are decided during a step, whereas Play
// and a change of controller show at once. Times are normalized, so a state's length decides how
// many steps a given point takes. One step is 0.02 seconds, which makes 50 steps one second, and
// expected values are worked out from that.
constexpr float kFrame = 0.02f;

// GoogleTest builds a new fixture object for each test, so each one gets its own Runtime. It is
// built before SetUp and outlives TearDown.
class AnimatorTest : public ::testing::Test {
protected:
    void SetUp() override {
        _saved = Paths::AssetsPath();
        Paths::SetAssetsPath(std::string(KORVANE_TEST_FIXTURES) + "/anim");
        Resources::UnloadAll();
    }
    void TearDown() override {
        Resources::UnloadAll();
        Paths::SetAssetsPath(_saved);
    }

    // Gives an animator in its controller's default state; passing false asks for a fresh start
    // instead of carrying over state. The returned pointer is borrowed from the new object, so it
    // must not be used after that object is destroyed. The name "Icon" matters to the test that
    // looks for it in a warning.
    Animator* Make(const std::string& controller) {
        GameObject* g = GameObject::Create("Icon");
        auto* a = g->AddComponent<Animator>();
        a->SetRuntimeAnimatorController(Resources::Load<AnimatorController>("Animations/" + controller), false);
        return a;
    }

    static std::string StateName(const Animator& a, int layer = 0) {
        const AnimatorController::State* s = a.GetCurrentState(layer);
        return s ? s->name : "<none>";
    }

    Runtime rt;

private:
    std::filesystem::path _saved;
};

} // namespace

// No step is run here: the default state must be readable as soon as the controller is installed.
TEST_F(AnimatorTest, StartsInTheDefaultStateWithTheIdsTheGameHashes) {
    Animator* a = Make("TrafficLight");
    const AnimatorStateInfo info = a->GetCurrentAnimatorStateInfo(0);
    EXPECT_TRUE(info.IsName("Red"));
    EXPECT_TRUE(info.IsName("Base Layer.Red"));
    EXPECT_FALSE(info.IsName("Yellow"));
    EXPECT_EQ(info.shortNameHash, StringToHash("Red"));
    // The static member and the free function must agree, since ids made by either are passed to
    // the same lookups.
    EXPECT_EQ(Animator::StringToHash("Red"), StringToHash("Red"));
    EXPECT_FLOAT_EQ(info.normalizedTime, 0.0f);
    EXPECT_FLOAT_EQ(info.length, 1.0f);
    // An index beyond the last layer gives an info that reports itself invalid, so callers can ask
    // without checking the layer count.
    EXPECT_FALSE(a->GetCurrentAnimatorStateInfo(3).valid()) << "a layer it does not have";
}

TEST_F(AnimatorTest, ATriggerSwitchesStateOnTheNextUpdateAndIsUsedUp) {
    Animator* a = Make("TrafficLight");
    a->SetTrigger("Yellow");
    // Triggers can be read with GetBool, which is how these tests see whether one is still
    // pending.
    EXPECT_TRUE(a->GetBool("Yellow"));
    EXPECT_EQ(StateName(*a), "Red") << "nothing moves before the animator updates";
    rt.Step(kFrame);
    EXPECT_EQ(StateName(*a), "Yellow");
    EXPECT_FALSE(a->GetBool("Yellow")) << "the transition consumed the trigger";
    // The step that takes the transition gives none of its time to the new state, so counting
    // starts with the following step.
    EXPECT_FLOAT_EQ(a->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.0f);

    // By id, as the constant tables fire them.
    a->SetTrigger(StringToHash("Green"));
    rt.Step(kFrame);
    EXPECT_EQ(StateName(*a), "Green");
}

TEST_F(AnimatorTest, AnUnconsumedTriggerStaysSetUntilATransitionWantsItOrItIsReset) {
    Animator* a = Make("StatusIcon");
    a->Play("VIPBadge");
    a->SetTrigger("Waiting"); // only "Null" has a transition on it
    // Thirty steps show that a trigger does not run out with time.
    rt.StepFrames(30, kFrame);
    EXPECT_EQ(StateName(*a), "VIPBadge");
    EXPECT_TRUE(a->GetBool("Waiting"));

    a->Play("Null");
    rt.Step(kFrame);
    EXPECT_EQ(StateName(*a), "Wait") << "the old trigger fires once a state wants it";
    EXPECT_FALSE(a->GetBool("Waiting"));

    a->Play("Null");
    a->SetTrigger("Waiting");
    // Set and reset fall between two steps, so the next step finds nothing pending.
    a->ResetTrigger("Waiting");
    rt.Step(kFrame);
    EXPECT_EQ(StateName(*a), "Null");
}

TEST_F(AnimatorTest, TimeRunsByLengthAndSpeedAndHoldsWhileDisabled) {
    Animator* a = Make("TrafficLight");
    a->Play("Green"); // 2 s long
    // One second of a two-second state is 0.5. The sum of many float steps is not exact, hence the
    // tolerance.
    rt.StepFrames(50, kFrame);
    EXPECT_NEAR(a->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.5f, 1e-4f);

    a->speed = 2.0f;
    // One more second at double speed covers two seconds of the state, a full loop, so 0.5 grows
    // to 1.5.
    rt.StepFrames(50, kFrame);
    EXPECT_NEAR(a->GetCurrentAnimatorStateInfo(0).normalizedTime, 1.5f, 1e-4f) << "loops count in the whole part";
    EXPECT_FLOAT_EQ(a->GetCurrentAnimatorStateInfo(0).speedMultiplier, 2.0f);

    a->SetEnabled(false);
    // Parameters are still stored while the animator is disabled, though no step acts on them
    // until it is enabled again.
    a->SetTrigger("Red");
    rt.StepFrames(50, kFrame);
    EXPECT_NEAR(a->GetCurrentAnimatorStateInfo(0).normalizedTime, 1.5f, 1e-4f);
    EXPECT_EQ(StateName(*a), "Green") << "a disabled animator holds";

    a->SetEnabled(true);
    rt.Step(kFrame);
    EXPECT_EQ(StateName(*a), "Red") << "the trigger set meanwhile takes effect";

    // Switching the object off is a different path from disabling the component, so it gets its
    // own check that nothing resets.
    a->gameObject().SetActive(false);
    a->gameObject().SetActive(true);
    EXPECT_EQ(StateName(*a), "Red") << "switching the object off and on keeps the state";
}

// Two animators on the same controller run through the same steps, so the update mode is the one
// thing that sets them apart.
TEST_F(AnimatorTest, UnscaledModeRunsWhileTheGameIsPaused) {
    Animator* game = Make("TrafficLight");
    Animator* real = Make("TrafficLight");
    real->updateMode = Animator::UpdateMode::UnscaledTime;
    Time::SetTimeScale(0.0f);
    // Half a second of the one-second state "Red" gives 0.5 for the unscaled animator, while
    // scaled time stands still.
    rt.StepFrames(25, kFrame);
    EXPECT_FLOAT_EQ(game->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.0f);
    EXPECT_NEAR(real->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.5f, 1e-4f);
    // The time scale is static state, so leaving it at 0 could freeze tests that run later.
    Time::SetTimeScale(1.0f);
}

TEST_F(AnimatorTest, ExitTimesWaitForTheirPointOfTheSourceState) {
    Animator* a = Make("StatusIcon");

    // Single shot, exit at 1: "Tick" is 0.5 s long.
    a->Play("Tick");
    // 24 steps are 0.48 s, or 0.96 of the state, just short of the exit. The 25th brings it to 1.
    rt.StepFrames(24, kFrame);
    EXPECT_EQ(StateName(*a), "Tick");
    rt.Step(kFrame);
    EXPECT_EQ(StateName(*a), "Null") << "leaves on the frame its time reaches 1";

    // Looping, exit at 0.5 plus a trigger: "Wait" is 2 s long.
    a->Play("Wait");
    a->SetTrigger("Moving");
    // The exit point lies one second in. 49 steps reach 0.98 s, or 0.49, and the 50th reaches 0.5.
    rt.StepFrames(49, kFrame);
    EXPECT_EQ(StateName(*a), "Wait") << "the trigger waits for the exit point";
    rt.Step(kFrame);
    EXPECT_EQ(StateName(*a), "Null");

    // Past the exit point of this loop: a trigger set now fires at once.
    a->Play("Wait", 0, 2.7f);
    // Time 2.7 is 0.7 into the third loop, already beyond 0.5, so the transition need not wait for
    // 3.5.
    a->SetTrigger("Moving");
    rt.Step(kFrame);
    EXPECT_EQ(StateName(*a), "Null");
}

// Each case changes at most one parameter, runs a single step and names the state that must
// follow. The others stay at their defaults, such as Patience 1 and Visible true.
TEST_F(AnimatorTest, ConditionsOnBoolsIntsAndFloats) {
    struct Case {
        const char* what;
        // A plain function pointer is enough because the lambdas capture nothing.
        void (*set)(Animator&);
        const char* expected;
    };
    // Level 2 meets both conditions of the transition to "Unranked", while Level 4 meets just the
    // first and stays put, so all conditions of a transition must hold. Patience 5.0 against a
    // threshold of 5 shows that the comparison is strict.
    const Case cases[] = {
        {"nothing set", [](Animator&) {}, "Null"},
        {"bool cleared", [](Animator& a) { a.SetBool("Visible", false); }, "Hidden"},
        {"float above", [](Animator& a) { a.SetFloat("Patience", 5.5f); }, "Calm"},
        {"float at the threshold is not above", [](Animator& a) { a.SetFloat("Patience", 5.0f); }, "Null"},
        {"float below", [](Animator& a) { a.SetFloat(StringToHash("Patience"), 0.25f); }, "Restless"},
        {"int equal", [](Animator& a) { a.SetInteger("Level", 3); }, "Ranked"},
        {"int not equal and below", [](Animator& a) { a.SetInteger("Level", 2); }, "Unranked"},
        {"int not equal but not below", [](Animator& a) { a.SetInteger("Level", 4); }, "Null"},
    };
    for (const auto& c : cases) {
        // A new animator for each case, so values and states from the last one cannot leak in.
        Animator* a = Make("StatusIcon");
        c.set(*a);
        rt.Step(kFrame);
        EXPECT_EQ(StateName(*a), c.expected) << c.what;
        // Destroys the whole object, not just the component, so finished cases do not keep running
        // in later steps.
        Object::Destroy(&a->gameObject());
    }
    Animator* a = Make("StatusIcon");
    a->SetInteger("Level", 7);
    a->SetFloat("Patience", 2.5f);
    // Getters return the stored value straight away, without a step in between.
    EXPECT_EQ(a->GetInteger("Level"), 7);
    EXPECT_FLOAT_EQ(a->GetFloat("Patience"), 2.5f);
}

// An animator that has sat in a state for frames with nothing able to fire
// still takes a transition as soon as a parameter it waits on changes (by
// any of the setters), or once it is played back into a state that can go.
TEST_F(AnimatorTest, AParameterChangedAfterIdleFramesIsSeenAtOnce) {
    struct Case {
        const char* what;
        void (*set)(Animator&);
        const char* expected;
    };
    // One row for each way of changing a parameter, by name and by id, since a setter that failed
    // to wake an idle animator would go unnoticed otherwise. The last two rows undo their own
    // change, so the animator has to look again and still stay in "Null".
    const Case cases[] = {
        {"trigger", [](Animator& a) { a.SetTrigger("Waiting"); }, "Wait"},
        {"trigger by id", [](Animator& a) { a.SetTrigger(StringToHash("VIP")); }, "VIPBadge"},
        {"bool", [](Animator& a) { a.SetBool("Visible", false); }, "Hidden"},
        {"float by id", [](Animator& a) { a.SetFloat(StringToHash("Patience"), 0.25f); }, "Restless"},
        {"float", [](Animator& a) { a.SetFloat("Patience", 6.0f); }, "Calm"},
        {"int", [](Animator& a) { a.SetInteger("Level", 3); }, "Ranked"},
        {"trigger set and reset", [](Animator& a) { a.SetTrigger("Waiting"); a.ResetTrigger("Waiting"); }, "Null"},
        {"back to the defaults", [](Animator& a) { a.SetBool("Visible", false); a.Rebind(); }, "Null"},
    };
    for (const auto& c : cases) {
        Animator* a = Make("StatusIcon");
        // These idle steps are the point of the test: they let the animator settle with nothing
        // able to fire before the value changes.
        rt.StepFrames(4, kFrame);
        ASSERT_EQ(StateName(*a), "Null") << c.what;
        c.set(*a);
        rt.Step(kFrame);
        EXPECT_EQ(StateName(*a), c.expected) << c.what;
        Object::Destroy(&a->gameObject());
    }

    // Played back into a state it sat in, with a value that now lets it go.
    Animator* a = Make("StatusIcon");
    rt.StepFrames(3, kFrame);
    a->Play("VIPBadge");
    // The value changes while a state without a matching transition is playing, so it has to be
    // noticed later, on the return to "Null".
    a->SetInteger("Level", 3);
    rt.Step(kFrame);
    EXPECT_EQ(StateName(*a), "VIPBadge") << "no transition out of this state";
    a->Play("Null");
    rt.Step(kFrame);
    EXPECT_EQ(StateName(*a), "Ranked");

    // A transition that waits on its exit time fires while its trigger
    // stays set from frames before.
    Animator* w = Make("StatusIcon");
    w->SetTrigger("Waiting");
    rt.Step(kFrame);
    ASSERT_EQ(StateName(*w), "Wait");
    // Set once, at the start of the state. Nothing changes afterwards, so time alone has to bring
    // the transition about.
    w->SetTrigger("Moving");
    int frames = 0;
    // The limit of 100 steps, two seconds, ends the loop if the state is never left, and the check
    // below then fails.
    while (StateName(*w) == "Wait" && frames < 100) {
        rt.Step(kFrame);
        ++frames;
    }
    EXPECT_EQ(StateName(*w), "Null");
    // Exit at half of two seconds means about 50 steps. Two steps of slack allow for rounding.
    EXPECT_NEAR(frames * kFrame, 1.0f, 2 * kFrame) << "half of the two-second state";
}

// Covers how Play treats its optional arguments: without a time it keeps the current one for the
// same state and uses 0 for a different one, and without a layer it searches for the state.
TEST_F(AnimatorTest, PlayJumpsAtOnceAndKeepsTheTimeOfTheStateAlreadyPlaying) {
    Animator* a = Make("StatusIcon");
    a->Play("Wait", 0, 0.4f);
    EXPECT_TRUE(a->GetCurrentAnimatorStateInfo(0).IsName("Wait"));
    EXPECT_FLOAT_EQ(a->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.4f);
    EXPECT_TRUE(a->GetCurrentAnimatorStateInfo(0).IsTag("Busy"));

    a->Play("Wait");
    EXPECT_FLOAT_EQ(a->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.4f) << "same state: time kept";
    a->Play("Null");
    a->Play(StringToHash("Wait"));
    EXPECT_FLOAT_EQ(a->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.0f) << "another state starts at 0";

    a->Play("Pulse"); // layer -1: the first layer that has it
    EXPECT_EQ(StateName(*a, 1), "Pulse");
    EXPECT_EQ(StateName(*a, 0), "Wait");
    EXPECT_EQ(a->GetLayerIndex("Glow"), 1);
    EXPECT_EQ(a->layerCount(), 2);

    // All four calls below must fail with a warning and leave both the state and the layer as they
    // were.
    Log::Capture cap;
    a->Play("Pulse", 0); // not on layer 0
    a->Play("Nowhere");
    a->Play("Nowhere");
    a->Play("Wait", 5);
    EXPECT_EQ(StateName(*a, 0), "Wait");
    EXPECT_EQ(cap.Count("no state 'Nowhere' to play"), 1) << "warned once";
    EXPECT_TRUE(cap.Contains("no state 'Pulse' to play"));
    EXPECT_TRUE(cap.Contains("Play on layer 5"));
}

TEST_F(AnimatorTest, SwappingTheControllerKeepsStateAndPhase) {
    Animator* a = Make("TrafficLight");
    a->SetTrigger("Green");
    rt.Step(kFrame);
    // 0.6 of 2 seconds is a time of 0.3, away from 0, so a restart during the swap would show.
    rt.StepFrames(30, kFrame); // 0.6 s of a 2 s state
    const AnimatorStateInfo before = a->GetCurrentAnimatorStateInfo(0);
    ASSERT_TRUE(before.IsName("Green"));

    const auto blind = Resources::Load<AnimatorController>("Animations/ColorBlindLight");
    // Without the second argument the swap carries over the state, matched by hash, and its time.
    a->SetRuntimeAnimatorController(blind);
    EXPECT_EQ(a->runtimeAnimatorController(), blind);
    const AnimatorStateInfo after = a->GetCurrentAnimatorStateInfo(0);
    EXPECT_EQ(after.shortNameHash, before.shortNameHash);
    EXPECT_FLOAT_EQ(after.normalizedTime, before.normalizedTime);
    EXPECT_EQ(a->GetCurrentState(0)->tracks[0].SampleSprite(0.0f), "Sprites/Lights/Circle") << "new look, same lamp";

    // The light's own swap: read, install, play the same state from the same time.
    const AnimatorStateInfo info = a->GetCurrentAnimatorStateInfo(0);
    a->SetRuntimeAnimatorController(Resources::Load<AnimatorController>("Animations/TrafficLight"), false);
    EXPECT_TRUE(a->GetCurrentAnimatorStateInfo(0).IsName("Red")) << "a fresh install starts at the default";
    // The info was copied before the new controller went in, so it still holds "Green" and its
    // time although the animator has restarted at "Red".
    a->Play(info.shortNameHash, 0, info.normalizedTime);
    EXPECT_TRUE(a->GetCurrentAnimatorStateInfo(0).IsName("Green"));
    EXPECT_FLOAT_EQ(a->GetCurrentAnimatorStateInfo(0).normalizedTime, info.normalizedTime);

    // A state the new controller lacks falls back to its default.
    a->SetRuntimeAnimatorController(Resources::Load<AnimatorController>("Animations/StatusIcon"));
    // The time goes back to 0 as well, since the old phase means nothing in a different state.
    EXPECT_TRUE(a->GetCurrentAnimatorStateInfo(0).IsName("Null"));
    EXPECT_FLOAT_EQ(a->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.0f);
}

TEST_F(AnimatorTest, SwappingKeepsMatchingParametersAndDropsOthers) {
    Animator* a = Make("TrafficLight");
    a->SetTrigger("Yellow");
    a->SetRuntimeAnimatorController(Resources::Load<AnimatorController>("Animations/ColorBlindLight"));
    EXPECT_TRUE(a->GetBool("Yellow")) << "a pending trigger survives the swap";
    // The carried-over trigger is not just readable: it still drives a transition in the new
    // controller.
    rt.Step(kFrame);
    EXPECT_EQ(StateName(*a), "Yellow");

    a->SetRuntimeAnimatorController(Resources::Load<AnimatorController>("Animations/StatusIcon"));
    EXPECT_FALSE(a->HasParameter(StringToHash("Yellow")));
    EXPECT_FLOAT_EQ(a->GetFloat("Patience"), 1.0f) << "new parameters start at their defaults";

    // An empty pointer takes the controller away. Reading the state then gives an invalid info.
    a->SetRuntimeAnimatorController(std::shared_ptr<AnimatorController>());
    EXPECT_FALSE(a->GetCurrentAnimatorStateInfo(0).valid());
    rt.Step(kFrame); // nothing to run, nothing breaks
}

TEST_F(AnimatorTest, ACrossFadeKeepsTheSourceCurrentUntilItEnds) {
    Animator* a = Make("StatusIcon");
    a->Play("Status_Crash_Start"); // 0.5 s, exits at 1 into "Crashed" over 0.2 s, starting at 0.25
    // 25 steps are the state's full 0.5 s, so the fade opens on the last of them. The destination
    // waits at its offset of 0.25 and has not run yet.
    rt.StepFrames(25, kFrame);
    ASSERT_TRUE(a->IsInTransition(0));
    EXPECT_EQ(StateName(*a), "Status_Crash_Start");
    EXPECT_TRUE(a->GetNextAnimatorStateInfo(0).IsName("Crashed"));
    EXPECT_FLOAT_EQ(a->GetNextAnimatorStateInfo(0).normalizedTime, 0.25f);
    // Five steps are 0.1 s, half of the 0.2 s fade. Five more complete it.
    rt.StepFrames(5, kFrame);
    EXPECT_NEAR(a->GetTransitionProgress(0), 0.5f, 1e-4f);
    rt.StepFrames(5, kFrame);
    EXPECT_FALSE(a->IsInTransition(0));
    EXPECT_EQ(StateName(*a), "Crashed");
    // The destination advanced by 0.2 during the fade and keeps that time when it becomes current,
    // rather than returning to its offset.
    EXPECT_NEAR(a->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.25f + 0.2f, 1e-4f)
        << "the destination ran during the fade";
    EXPECT_FALSE(a->GetNextAnimatorStateInfo(0).valid());

    // Play during a fade drops it.
    a->Play("Status_Crash_Start", 0, 1.0f);
    // The state was started at its exit point, so a single step is enough to open the fade.
    rt.Step(kFrame);
    ASSERT_TRUE(a->IsInTransition(0));
    a->Play("Null");
    EXPECT_FALSE(a->IsInTransition(0));
}

TEST_F(AnimatorTest, AnyStateTransitionsDoNotRestartTheStateTheyLeadTo) {
    Animator* a = Make("TrafficLight");
    rt.StepFrames(10, kFrame);
    a->SetTrigger("Red");
    rt.Step(kFrame);
    // Eleven steps of 0.02 s in a one-second state make 0.22. A restart would have put the time
    // back to 0.
    EXPECT_NEAR(a->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.22f, 1e-4f) << "not restarted";
}

// Wrong calls are reported but not fatal. The capture counts messages, so repeated calls can be
// shown to warn once.
TEST_F(AnimatorTest, UnknownParametersAndMissingControllersWarnOnceAndChangeNothing) {
    Animator* a = Make("TrafficLight");
    Log::Capture cap;
    a->SetTrigger("Blue");
    a->SetTrigger("Blue");
    a->SetBool("Red", true); // a trigger, not a bool
    EXPECT_EQ(cap.Count("parameter 'Blue' does not exist"), 1);
    EXPECT_TRUE(cap.Contains("SetBool on parameter 'Red', which is a Trigger"));
    // A hash cannot be turned back into a name, so the warning has to give the number.
    a->SetTrigger(12345);
    EXPECT_TRUE(cap.Contains("parameter with id 12345 does not exist"));
    EXPECT_TRUE(cap.Contains("Animator on 'Icon'")) << "names the object";

    // An animator without a controller must accept the same calls and a step, and report no valid
    // state.
    auto* bare = GameObject::Create("Bare")->AddComponent<Animator>();
    bare->SetTrigger("Red");
    bare->Play("Red");
    rt.Step(kFrame);
    EXPECT_FALSE(bare->GetCurrentAnimatorStateInfo(0).valid());
    EXPECT_TRUE(cap.Contains("SetTrigger without an animator controller"));
}

TEST_F(AnimatorTest, SceneDataNamesTheControllerAndCopiesKeepIt) {
    const auto prefab = Resources::Load<Prefab>("prefabs/Light");
    ASSERT_TRUE(prefab);
    GameObject* light = Instantiate(*prefab);
    auto* a = light->GetComponent<Animator>();
    ASSERT_TRUE(a);
    EXPECT_FLOAT_EQ(a->speed, 1.5f);
    ASSERT_TRUE(a->runtimeAnimatorController());
    EXPECT_EQ(a->runtimeAnimatorController()->resourcePath(), "Animations/TrafficLight");
    EXPECT_TRUE(a->GetCurrentAnimatorStateInfo(0).IsName("Red"));

    // Changing the live object first makes the copy tell where its controller comes from: the
    // prefab's data would give TrafficLight, the object itself gives ColorBlindLight.
    a->SetRuntimeAnimatorController(Resources::Load<AnimatorController>("Animations/ColorBlindLight"));
    GameObject* copy = Instantiate(*light);
    auto* c = copy->GetComponent<Animator>();
    // Both pointers are checked in one go, because the next lines go through them.
    ASSERT_TRUE(c && c->runtimeAnimatorController());
    EXPECT_EQ(c->runtimeAnimatorController()->resourcePath(), "Animations/ColorBlindLight");
    EXPECT_FLOAT_EQ(c->speed, 1.5f);
}

TEST_F(AnimatorTest, ABrokenControllerLeavesTheAnimatorIdle) {
    // Created before the prefab is loaded, so the warning about its controller is caught whenever
    // it is logged.
    Log::Capture cap;
    const auto prefab = Resources::Load<Prefab>("prefabs/BrokenLight");
    ASSERT_TRUE(prefab);
    GameObject* light = Instantiate(*prefab);
    auto* a = light->GetComponent<Animator>();
    ASSERT_TRUE(a);
    // The prefab and its Animator component still come to life; just the controller is missing,
    // and the calls below must cope with that.
    EXPECT_FALSE(a->runtimeAnimatorController());
    a->SetTrigger("Red");
    rt.StepFrames(3, kFrame);
    EXPECT_FALSE(a->GetCurrentAnimatorStateInfo(0).valid());
    EXPECT_TRUE(cap.Contains("Resource 'broken/Typo' could not be loaded"));
}

// The tutorial's events on a small world built in code: the watchers of the
// event generator (which change raises which event, in which order, and
// nothing once the generator is off), and the exit trigger that reports
// finished cars through a scene-wired event.

#include <string>
#include <vector>

#include "sim/GameLevelWorld.h"

#include "engine/core/Layers.h"
#include "engine/core/Log.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "game/traffic/TrafficLight.h"
#include "game/tutorial/ITutorialState.h"
#include "game/tutorial/TutorialCarTriggerEvent.h"
#include "game/tutorial/TutorialEventGenerator.h"
#include "game/tutorial/TutorialManager.h"

namespace {

using GameTesting::GameLevelTest;
using Korvane::TrafficLight;
using Korvane::Tutorial::TutorialEventGenerator;
using Korvane::Tutorial::TutorialManager;

// A step that writes down every event it hears.
struct Recorder : Korvane::Tutorial::ITutorialState {
    // Kept in the order of arrival, so comparing the whole list checks which events came, how
    // often and in which order.
    std::vector<std::string> heard;
    void OnTrafficLightTap() override { heard.push_back("Tap"); }
    void OnTrafficLightDoubleTap() override { heard.push_back("DoubleTap"); }
    void OnCarFinish() override { heard.push_back("Finish"); }
    void OnCarAngry() override { heard.push_back("Angry"); }
    void OnAccident() override { heard.push_back("Accident"); }
    void Init() override {}
};

class TutorialEventsTest : public GameLevelTest {
protected:
    void SetUp() override {
        GameLevelTest::SetUp();
        Game = MakeManager(20);
        Engine::GameObject* lightObject = Engine::GameObject::Create("Light");
        Light = lightObject->AddComponent<TrafficLight>();
        Engine::GameObject* tutorial = Engine::GameObject::Create("Tutorial");
        // Inactive while it is being wired, so that the generator first runs with its manager,
        // light and step in place.
        tutorial->SetActive(false);
        // The manager stays off: its lessons would take the light over.
        Manager = tutorial->AddComponent<TutorialManager>();
        Manager->SetEnabled(false);
        Manager->Light = Light;
        Events = tutorial->AddComponent<TutorialEventGenerator>();
        Events->Manager = Manager;
        // The fixture and the manager share this one recorder: the generator reports to the
        // manager's current step, and the test reads the same list through State.
        State = std::make_shared<Recorder>();
        Manager->CurrentState = State;
        tutorial->SetActive(true);
        Step();
    }

    // What the step heard in the frame after `change`.
    std::vector<std::string> HeardAfter(const std::function<void()>& change) {
        // Cleared before the change, so that events of earlier frames are not put down to it. The
        // generator compares values once a frame, which is why one step follows the change.
        State->heard.clear();
        change();
        Step();
        return State->heard;
    }

    Korvane::GameManager* Game = nullptr;
    TrafficLight* Light = nullptr;
    TutorialManager* Manager = nullptr;
    TutorialEventGenerator* Events = nullptr;
    std::shared_ptr<Recorder> State;
};

using Heard = std::vector<std::string>;

TEST(TutorialEventGeneratorTest, TestAndChangeStoresTheValueAndTellsWhetherItChanged) {
    struct Case {
        bool stored, next, changed;
    };
    // All four pairs of stored and next value; only the two where they differ count as a change.
    for (const Case c : {Case{false, false, false}, Case{false, true, true}, Case{true, false, true},
                         Case{true, true, false}}) {
        bool a = c.stored;
        // The flag goes in by reference and is overwritten by the call, so asking again with the
        // same value would answer false. That is what limits each change to one event.
        EXPECT_EQ(TutorialEventGenerator::TestAndChange(a, c.next), c.changed) << c.stored << "->" << c.next;
        EXPECT_EQ(a, c.next);
    }
}

// The tap event follows the light leaving red and coming back to it, not the finger: red to yellow
// is one, yellow to red after the car is the other. The light never turns green here, so the green
// watcher has nothing to report.
TEST_F(TutorialEventsTest, ALightLettingOneCarThroughRaisesTwoTapEventsAndNoGreenEvent) {
    Engine::Log::Capture log;
    EXPECT_EQ(HeardAfter([&] { Light->OnTapDown(); }), Heard{"Tap"}); // yellow: open
    EXPECT_EQ(HeardAfter([] {}), Heard{}) << "no change, no event";
    Advance(0.6f);
    EXPECT_EQ(HeardAfter([&] {
                  Light->OnCarPass();
                  Light->OnCarExitLight();
              }),
              Heard{"Tap"}); // red again
    EXPECT_EQ(log.Count("Generated TL Event."), 2);
    EXPECT_EQ(log.Count("Generated TLH Event."), 0);
}

TEST_F(TutorialEventsTest, ADoubleTapRaisesATapOnTheYellowAndAGreenEventAndBothInOneFrameInDoubleTapMode) {
    EXPECT_EQ(HeardAfter([&] { Light->OnTapDown(); }), Heard{"Tap"});
    EXPECT_EQ(HeardAfter([&] { Light->OnTapDown(); }), Heard{"DoubleTap"}); // green within the window
    // After 0.6 seconds the next tap no longer pairs with the previous ones and closes the light.
    // Green to red changes both watched values in one frame, and the tap is reported before the
    // double tap.
    Advance(0.6f);
    EXPECT_EQ(HeardAfter([&] { Light->OnTapDown(); }), (Heard{"Tap", "DoubleTap"})) << "green to red";

    Light->OnlyDoubleTapMode = true;
    EXPECT_EQ(HeardAfter([&] { Light->OnTapDown(); }), Heard{}) << "a lone tap changes nothing";
    // In this mode the second tap takes the light from red straight to green, so both watchers
    // change in the same frame, unlike the two separate frames at the top of the test.
    EXPECT_EQ(HeardAfter([&] { Light->OnTapDown(); }), (Heard{"Tap", "DoubleTap"}));
}

// The watcher follows whether the count is zero, not the count itself. Going 0, 1, 2, 0 therefore
// raises two events, one at the first hit and one at the reset.
TEST_F(TutorialEventsTest, TheAccidentEventFiresWhenTheCountLeavesZeroAndWhenItReturns) {
    Engine::Log::Capture log;
    Game->GameStarted();
    EXPECT_EQ(HeardAfter([&] { Game->OnCarHit(); }), Heard{"Accident"});
    EXPECT_EQ(HeardAfter([&] { Game->OnCarHit(); }), Heard{}) << "1 to 2 is no change of 'none yet'";
    EXPECT_EQ(HeardAfter([&] { Game->ResetProgress(); }), Heard{"Accident"});
    EXPECT_EQ(log.Count("Generated ACCDNT Event."), 2);
    // Without a car of the lesson the anger watcher stays quiet.
    EXPECT_EQ(log.Count("Generated ANGRY Event."), 0);
}

TEST_F(TutorialEventsTest, ASwitchedOffGeneratorRaisesNothing) {
    Events->SetEnabled(false);
    EXPECT_EQ(HeardAfter([&] { Light->OnTapDown(); }), Heard{});
    Game->GameStarted();
    EXPECT_EQ(HeardAfter([&] { Game->OnCarHit(); }), Heard{});
}

// The zone is 2 units wide around the origin and reaches x = 1. A thing waits at x = 5, where its
// 1 unit wide box starts at 4.5, well clear of the zone.
TEST_F(TutorialEventsTest, TheExitTriggerReportsCarsAndNothingElse) {
    Engine::GameObject* exit = Engine::GameObject::Create("Exit");
    exit->SetLayer(Engine::LayerMask::NameToLayer("Zone"));
    auto* zone = exit->AddComponent<Engine::BoxCollider2D>();
    zone->SetIsTrigger(true);
    zone->SetSize({2, 2});
    auto* trigger = exit->AddComponent<Korvane::Tutorial::TutorialCarTriggerEvent>();
    // The call is wired by object, type name and method name, as a scene does it. The names are
    // plain strings, so renaming the class or method in code will not be caught by the compiler
    // here.
    trigger->call.calls.push_back(
        {Engine::Ref<Engine::GameObject>(&Events->gameObject()), "Korvane::Tutorial::TutorialEventGenerator",
         "CarFinishedEvent"});

    const auto arrive = [&](const std::string& tag) {
        Engine::GameObject* thing = Engine::GameObject::Create("Thing");
        thing->SetTag(tag);
        thing->SetLayer(Engine::LayerMask::NameToLayer("CarCollisionLayer1"));
        thing->transform().SetPosition({5, 0, 0});
        auto* body = thing->AddComponent<Engine::Rigidbody2D>();
        // Without gravity the body stays where the test puts it and enters the zone only by the
        // move below.
        body->SetGravityScale(0);
        thing->AddComponent<Engine::BoxCollider2D>()->SetSize({1, 0.5f});
        // One frame outside first, so the later move is an entry into the zone; the list is
        // cleared after it to hold only what that entry causes.
        Step();
        State->heard.clear();
        thing->transform().SetPosition({0, 0, 0});
        // The thing stays inside for three frames and still gives a single event, so it is the
        // entry that counts and not the stay.
        Step(3);
        // Removed, and given a frame to go, so the next arrival finds an empty zone.
        Engine::Object::Destroy(thing);
        Step();
        return State->heard;
    };
    EXPECT_EQ(arrive("Untagged"), Heard{}) << "only cars count";
    EXPECT_EQ(arrive("Vehicle"), Heard{"Finish"});
    trigger->call.calls.clear();
    EXPECT_EQ(arrive("Vehicle"), Heard{}) << "an event without calls raises nothing";
}

} // namespace

// Trigger zones: entering and leaving, who hears it, and what switching
// objects off, rebuilding colliders and freezing time do to it.
#include <algorithm>

#include <gtest/gtest.h>

#include "engine/core/Object.h"
#include "physics/PhysicsTestSupport.h"

using namespace Engine;
using namespace PhysicsTest;

namespace {

class Triggers : public World {};

TEST_F(Triggers, MovingBodyEntersAndLeavesOnceEachAtTheRightPlace) {
    Zone("Zone", {5, 0}); // x 4..6
    GameObject* car = Car("Car", {0, 0}, {10, 0});
    float enteredAt = -1, leftAt = -1;
    for (int i = 0; i < 60; ++i) {
        const size_t before = Heard().size();
        Steps(1);
        for (size_t k = before; k < Heard().size(); ++k) {
            if (Heard()[k] == "Car>enter:Zone") enteredAt = Position(car).x;
            if (Heard()[k] == "Car>exit:Zone") leftAt = Position(car).x;
        }
    }
    EXPECT_EQ(Count("Car>enter:Zone"), 1);
    EXPECT_EQ(Count("Zone>enter:Car"), 1);
    EXPECT_EQ(Count("Car>exit:Zone"), 1);
    EXPECT_EQ(Count("Zone>exit:Car"), 1);
    EXPECT_EQ(Heard().size(), 4u);
    // Touches are found at the start of a step, from the poses the step
    // before left: the car (1 long, 0.2 a step) first overlaps x 4 at 3.6 and
    // is told after the following step, at 3.8; it is clear of x 6 at 6.6
    // and told at 6.8.
    EXPECT_NEAR(enteredAt, 3.8f, 0.05f);
    EXPECT_NEAR(leftAt, 6.8f, 0.05f);
    EXPECT_NEAR(Position(car).x, 12.0f, 1e-3f) << "a trigger does not slow the car";
}

TEST_F(Triggers, SwitchedOffBehavioursAndTheBodysObjectHearToo) {
    // The car's behaviour ended (it coasts off the map), and its box sits on
    // a child object below the body.
    GameObject* car = Object("Car", {0, 0}, Road);
    auto* rb = car->AddComponent<Rigidbody2D>();
    rb->SetGravityScale(0);
    rb->SetVelocity({10, 0});
    car->AddComponent<Recorder>()->SetEnabled(false);
    GameObject* outline = GameObject::Create("Outline");
    outline->transform().SetParent(&car->transform(), false);
    outline->AddComponent<BoxCollider2D>();
    outline->AddComponent<Recorder>();
    Zone("Edge", {5, 0});

    Steps(60);
    EXPECT_EQ(Count("Car>enter:Edge"), 1);
    EXPECT_EQ(Count("Outline>enter:Edge"), 1);
    EXPECT_EQ(Count("Car>exit:Edge"), 1);
    EXPECT_EQ(Count("Outline>exit:Edge"), 1);
    EXPECT_EQ(Count("Edge>enter:Outline"), 1) << "the zone sees the collider, not the body's object";
}

TEST_F(Triggers, ObjectSwitchedOffInsideAZoneLeavesItAtOnceAndComesBackInAtTheNextStep) {
    Zone("Zone", {0, 0});
    GameObject* car = Car("Car", {0, 0});
    Steps(1);
    ASSERT_EQ(Count("Zone>enter:Car"), 1);
    Heard().clear();

    car->SetActive(false);
    // No step in between: the zone hears the exit on the spot, the car
    // (which is gone) hears nothing.
    EXPECT_EQ(Heard(), (std::vector<std::string>{"Zone>exit:Car"}));
    Steps(3);
    EXPECT_EQ(Heard().size(), 1u) << "nothing more while it is away";

    Heard().clear();
    car->SetActive(true);
    EXPECT_TRUE(Heard().empty()) << "coming back counts from the next step";
    Steps(1);
    EXPECT_EQ(Count("Zone>enter:Car"), 1);
    EXPECT_EQ(Count("Car>enter:Zone"), 1);
}

TEST_F(Triggers, DisablingOrDestroyingTheColliderEndsItsTouchesTheSameWay) {
    struct Case {
        const char* name;
        void (*remove)(GameObject& car);
    };
    const Case cases[] = {
        {"collider switched off", [](GameObject& car) { car.GetComponent<BoxCollider2D>()->SetEnabled(false); }},
        {"zone switched off", [](GameObject&) { GameObject::Find("Zone")->SetActive(false); }},
        {"car destroyed", [](GameObject& car) { Object::Destroy(&car); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Runtime local;
        Heard().clear();
        Zone("Zone", {0, 0});
        GameObject* car = Car("Car", {0, 0});
        local.Step(Step);
        ASSERT_EQ(Count("Car>enter:Zone"), 1);
        c.remove(*car);
        local.Step(Step); // a destroy happens at the end of the frame
        const bool zoneGone = std::string(c.name) == "zone switched off";
        EXPECT_EQ(Count("Zone>exit:Car"), zoneGone ? 0 : 1);
        EXPECT_EQ(Count("Car>exit:Zone"), zoneGone ? 1 : 0) << "only the side still in the world hears it";
    }
}

TEST_F(Triggers, TurningTheCarSolidOrTriggerInsideAZoneSaysNothingNew) {
    Zone("Zone", {0, 0});
    GameObject* car = Car("Car", {0, 0});
    Steps(1);
    Heard().clear();

    auto* box = car->GetComponent<BoxCollider2D>();
    box->SetIsTrigger(true); // a wreck being cleared away
    Steps(2);
    box->SetIsTrigger(false); // back from the pool, solid again
    Steps(2);
    EXPECT_TRUE(Heard().empty()) << "a touch of the same kind carries on";

    car->GetComponent<Rigidbody2D>()->SetVelocity({10, 0});
    Steps(20);
    EXPECT_EQ(Count("Car>exit:Zone"), 1);
    EXPECT_EQ(Count("Zone>exit:Car"), 1);
}

TEST_F(Triggers, ASolidTouchTurnedTriggerBeginsAsATriggerAtTheNextStep) {
    GameObject* wall = Object("Wall", {2, 0}, 0);
    wall->AddComponent<BoxCollider2D>()->SetSize({1, 4});
    wall->AddComponent<Recorder>();
    GameObject* car = Car("Car", {0, 0}, {5, 0});
    Steps(20);
    ASSERT_EQ(Count("Car>hit:Wall"), 1);
    EXPECT_LT(Position(car).x, 1.0f) << "the wall stopped it";
    Heard().clear();

    car->GetComponent<BoxCollider2D>()->SetIsTrigger(true);
    car->GetComponent<Rigidbody2D>()->SetVelocity({5, 0});
    Steps(1);
    EXPECT_EQ(Count("Car>enter:Wall"), 1);
    EXPECT_EQ(Count("Wall>enter:Car"), 1);
    Steps(30);
    EXPECT_GT(Position(car).x, 3.5f) << "a trigger passes through";
    EXPECT_EQ(Count("Car>exit:Wall"), 1);
    EXPECT_EQ(Heard().size(), 4u);
}

TEST_F(Triggers, RemovingTheBodyKeepsItsCollidersTouchesWhenTheyStay) {
    Zone("Zone", {0, 0});
    GameObject* car = Car("Car", {0, 0});
    Steps(1);
    Heard().clear();
    // The body goes, the box stays as a static collider: a static box does
    // not touch a static zone, so the touch ends at the next step.
    Object::Destroy(car->GetComponent<Rigidbody2D>());
    Steps(1);
    EXPECT_TRUE(Heard().empty()) << "the end of the frame removed the body; the step after decides";
    Steps(1);
    EXPECT_EQ(Count("Zone>exit:Car"), 1);
    EXPECT_EQ(Count("Car>exit:Zone"), 1);
    EXPECT_EQ(rt.GetSubsystem<PhysicsWorld>()->carriedTouchCount(), 0);
}

TEST_F(Triggers, NoStepAndNoMessageWhileTimeIsFrozen) {
    Zone("Zone", {1.5f, 0});
    GameObject* car = Car("Car", {0, 0}, {10, 0});
    Time::SetTimeScale(0.0f);
    Steps(50);
    EXPECT_EQ(Position(car), (Vector2{0, 0}));
    EXPECT_TRUE(Heard().empty());
    Time::SetTimeScale(1.0f);
    Steps(1);
    EXPECT_NEAR(Position(car).x, 0.2f, 1e-4f);
    EXPECT_EQ(Count("Car>enter:Zone"), 1);
}

// Sends its own object back to the pool when a zone hears it.
class PoolOnEnter : public Behaviour {
public:
    void OnTriggerEnter2D(Collider2D& other) override { other.gameObject().SetActive(false); }
};

TEST_F(Triggers, ACarSwitchedOffByAZoneItJustEnteredLeavesEveryZoneItWasToldAbout) {
    // The car reaches two zones in the same step; the first zone to hear it
    // switches it off in the middle of the batch.
    GameObject* first = Zone("First", {3, 0});
    first->AddComponent<PoolOnEnter>();
    first->AddComponent<Recorder>(); // hears after the pool took the car
    Zone("Second", {3, 0});
    Car("Car", {0, 0}, {10, 0});
    Steps(30);
    // Both of the first zone's recorders (one before the pool, one after)
    // hear the whole story, in order.
    EXPECT_EQ(Count("First>enter:Car"), 2);
    EXPECT_EQ(Count("First>exit:Car"), 2);
    const auto at = [](const std::string& line) {
        return std::find(Heard().begin(), Heard().end(), line) - Heard().begin();
    };
    EXPECT_LT(at("First>enter:Car"), at("First>exit:Car"));
    // The second zone hears both or neither.
    EXPECT_EQ(Count("Second>enter:Car"), Count("Second>exit:Car"));
    EXPECT_LE(Count("Second>exit:Car"), 1);
    EXPECT_EQ(Count("Car>exit:First") + Count("Car>exit:Second"), 0) << "the car itself has left the world";
}

TEST_F(Triggers, UnloadingASceneTellsOnlyWhatStaysBehind) {
    GameObject* keeper = Car("Keeper", {0, 0});
    GameObject::DontDestroyOnLoad(keeper);
    Zone("Zone", {0, 0});
    Car("Local", {0, 0.1f}, {0, 0}, Bridge);
    Steps(1);
    ASSERT_EQ(Count("Keeper>enter:Zone"), 1);
    Heard().clear();
    rt.CreateScene("Next");
    EXPECT_EQ(Heard(), (std::vector<std::string>{"Keeper>exit:Zone"}));
}

// Receivers that tear down the object they meet.
class Destroyer : public Behaviour {
public:
    bool immediately = false;
    void OnTriggerEnter2D(Collider2D& other) override { Kill(other.gameObject()); }
    void OnCollisionEnter2D(const Collision2D& c) override { Kill(*c.gameObject()); }

private:
    void Kill(GameObject& g) {
        if (immediately) Runtime::Current().DestroyNow(g);
        else Object::Destroy(&g);
    }
};

TEST_F(Triggers, CallbacksThatDestroyTheOtherObjectAreSafe) {
    for (const bool immediately : {false, true}) {
        SCOPED_TRACE(immediately ? "destroyed on the spot" : "destroyed at the end of the frame");
        Engine::Log::Capture capture;
        {
            // Two cars that each destroy what they run into: the first to
            // hear the crash removes the other, which then hears nothing.
            Runtime local;
            Heard().clear();
            GameObject* a = Car("A", {-2.0f, 0}, {5, 0});
            GameObject* b = Car("B", {2.0f, 0}, {-5, 0});
            for (GameObject* g : {a, b}) g->AddComponent<Destroyer>()->immediately = immediately;
            Ref<GameObject> refA(a), refB(b);
            for (int i = 0; i < 30; ++i) local.Step(Step);
            EXPECT_NE(static_cast<bool>(refA), static_cast<bool>(refB)) << "exactly one car is left";
            EXPECT_EQ(Heard().size(), 1u) << "only the survivor heard the crash";
            if (!Heard().empty()) {
                EXPECT_EQ(Heard()[0], refA ? "A>hit:B" : "B>hit:A");
            }
        }
        {
            // A zone that swallows what enters it, heard first by its own
            // destroyer and then by a recorder. (Destroyed on the spot, the
            // car is gone before the recorder's turn: nobody can be handed a
            // dead collider, so the recorder hears neither its arrival nor
            // its leaving.)
            Runtime local;
            Heard().clear();
            GameObject* zone = Object("Zone", {3, 0}, ZoneLayer);
            auto* box = zone->AddComponent<BoxCollider2D>();
            box->SetIsTrigger(true);
            zone->AddComponent<Destroyer>()->immediately = immediately;
            zone->AddComponent<Recorder>();
            Ref<GameObject> car(Car("Car", {0, 0}, {10, 0}));
            Ref<GameObject> refZone(zone);
            for (int i = 0; i < 30; ++i) local.Step(Step);
            EXPECT_FALSE(car);
            EXPECT_TRUE(refZone);
            if (!immediately) {
                // The zone's recorder hears the car arrive, and at the end of
                // the frame hears it go.
                EXPECT_EQ(Count("Zone>enter:Car"), 1);
                EXPECT_EQ(Count("Zone>exit:Car"), 1);
            }
        }
        EXPECT_FALSE(capture.Contains(LogLevel::Error, "failed")) << "no receiver met a dead object";
    }
}

} // namespace

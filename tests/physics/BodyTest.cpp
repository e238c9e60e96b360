// Bodies: keeping in step with Transforms, which body a collider belongs to,
// and the body's own settings.
#include <functional>

#include <gtest/gtest.h>

#include "physics/PhysicsTestSupport.h"

using namespace Engine;
using namespace PhysicsTest;

namespace {

// Steps a small physics world and checks that Rigidbody2D, its colliders and the Transform agree.
// A Transform changed by game code is taken over by the body at the next step, and the pose the
// step computes is written back. The expected numbers rest on a step of 0.02 seconds and on the
// cars' 1 by 0.5 box, which gravity does not pull by default. Edits to a collider's own values
// show in queries at once, while moves and scale changes are checked after a step.
class Bodies : public World {};

TEST_F(Bodies, BodyAndTransformFollowEachOtherBothWays) {
    GameObject* car = Car("Car", {0, 0}, {5, 0});
    auto* rb = car->GetComponent<Rigidbody2D>();
    rb->SetAngularVelocity(90.0f);
    Steps(10);
    // 10 steps * 0.02 s * 5 units a second = 1 unit.
    EXPECT_NEAR(Position(car).x, 1.0f, 1e-4f) << "the step writes the body's pose back";
    // 90 degrees a second for 0.2 s is 18 degrees. The bracket takes off angular drag of 0.05 over
    // half of the ten steps, as the loss builds up evenly: 18 * 0.995 = 17.91.
    EXPECT_NEAR(car->transform().rotationZ(), 18.0f * (1.0f - 0.05f * 0.02f * 5), 0.2f);
    EXPECT_EQ(rb->position(), Position(car));

    // Game code places the car elsewhere: the body follows at the next step
    // and carries on from there.
    car->transform().SetPositionAndRotation({-10, 3, 0}, 45.0f);
    Steps(1);
    // The velocity survives the placement: -10 + 5 * 0.02 = -9.9, and the turn adds 90 * 0.02 =
    // 1.8 degrees.
    EXPECT_NEAR(rb->position().x, -9.9f, 1e-4f);
    EXPECT_NEAR(rb->position().y, 3.0f, 1e-4f);
    EXPECT_NEAR(rb->rotation(), 45.0f + 1.8f, 0.05f);
    EXPECT_FALSE(car->transform().hasChanged) << "the physics layer watches the flag and clears it";

    // A parent object moving the car counts the same way.
    GameObject* holder = GameObject::Create("Holder");
    car->transform().SetParent(&holder->transform());
    // Both speeds are cleared so that the holder's move alone changes the pose: 3 + 100 = 103.
    rb->SetVelocity({0, 0});
    rb->SetAngularVelocity(0);
    holder->transform().SetPosition({0, 100, 0});
    Steps(1);
    EXPECT_NEAR(rb->position().y, 103.0f, 1e-3f);
}

TEST_F(Bodies, CollidersBelongToTheNearestBodyAboveThemOrStandStatic) {
    GameObject* car = Object("Car", {0, 0}, Road);
    auto* rb = car->AddComponent<Rigidbody2D>();
    rb->SetGravityScale(0);
    GameObject* front = GameObject::Create("Front");
    // With false the child keeps its local values instead of its place in the world.
    front->transform().SetParent(&car->transform(), false);
    front->transform().SetLocalPosition({1, 0, 0});
    auto* bumper = front->AddComponent<CircleCollider2D>();
    bumper->SetRadius(0.25f);
    Collider2D* standing = Object("Post", {0, 5}, 0)->AddComponent<BoxCollider2D>();

    EXPECT_EQ(bumper->attachedRigidbody(), rb);
    EXPECT_EQ(standing->attachedRigidbody(), nullptr);
    Steps(1);
    ASSERT_EQ(rb->attachedColliders().size(), 1u);

    // Turning the body swings its child collider round with it.
    car->transform().SetRotationZ(90.0f);
    Steps(1);
    // A quarter turn carries the bumper from (1, 0) to (0, 1); its radius of 0.25 reaches neither
    // the old place nor the car's centre.
    EXPECT_TRUE(bumper->OverlapPoint({0, 1}));
    EXPECT_FALSE(bumper->OverlapPoint({1, 0}));

    // A body added above later takes the collider over.
    auto* post = standing->gameObject().AddComponent<Rigidbody2D>();
    // A kinematic body moves by its set velocity and is not pulled by gravity, so 5 steps at 1
    // unit a second give exactly 0.1.
    post->SetBodyType(RigidbodyType2D::Kinematic);
    post->SetVelocity({1, 0});
    Steps(5);
    EXPECT_EQ(standing->attachedRigidbody(), post);
    EXPECT_NEAR(Position(&standing->gameObject()).x, 0.1f, 1e-4f);
    // A static collider moved by game code moves at the next step.
    GameObject* wall = Object("Wall", {0, -5}, 0);
    auto* wallBox = wall->AddComponent<BoxCollider2D>();
    // Lets the wall settle at its first place, so that the next step has a real move to pick up.
    Steps(1);
    wall->transform().SetPosition({3, -5, 0});
    Steps(1);
    EXPECT_TRUE(wallBox->OverlapPoint({3, -5}));
}

TEST_F(Bodies, MassIsSetNotComputedAndTriggersWeighNothing) {
    struct Case {
        Vector2 size;
        bool extraTrigger;
    };
    // The areas are 1 and 8, and the third box carries a trigger off to one side. If mass came
    // from area, or the trigger had weight, the shared expectations below would fail.
    for (const Case& c : {Case{{1, 1}, false}, Case{{4, 2}, false}, Case{{1, 1}, true}}) {
        GameObject* g = Car("Box", {0, 0}, {0, 0}, Road, c.size);
        if (c.extraTrigger) {
            auto* sensor = g->AddComponent<CircleCollider2D>();
            sensor->SetOffset({3, 0});
            sensor->SetRadius(2);
            sensor->SetIsTrigger(true);
        }
        auto* rb = g->GetComponent<Rigidbody2D>();
        rb->SetMass(4.0f);
        Steps(1);
        rb->AddForce({8, 0}, ForceMode2D::Impulse);
        // Impulse over mass: 8 / 4 = 2, readable before a further step runs.
        EXPECT_NEAR(rb->velocity().x, 2.0f, 1e-4f);
        EXPECT_NEAR(rb->worldCenterOfMass().x, Position(g).x, 1e-4f) << "the trigger does not shift the centre";
        Object::Destroy(g);
        // Lets the destroyed box leave the world before the next one is made on the same spot.
        Steps(1);
    }
    Engine::Log::Capture log;
    Car("Bad", {0, 0})->GetComponent<Rigidbody2D>()->SetMass(0);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "Rigidbody2D on 'Bad': mass must be above 0"));
}

TEST_F(Bodies, DragGravityScaleSleepAndKinematicMoves) {
    Physics2D::SetGravity({0, -10});
    GameObject* floating = Car("Floating", {0, 0});
    GameObject* falling = Car("Falling", {5, 0});
    falling->GetComponent<Rigidbody2D>()->SetGravityScale(1);
    GameObject* braking = Car("Braking", {10, 0}, {10, 0});
    braking->GetComponent<Rigidbody2D>()->SetDrag(2.0f);
    Steps(50);
    EXPECT_EQ(Position(floating), (Vector2{0, 0}));
    // 50 steps make one second, so gravity of -10 at scale 1 gives -10.
    EXPECT_NEAR(falling->GetComponent<Rigidbody2D>()->velocity().y, -10.0f, 0.01f);
    const float v = braking->GetComponent<Rigidbody2D>()->velocity().x;
    // The speed expected is near 10 * e^-2, about 1.35; the wide bounds leave room for drag being
    // applied step by step.
    EXPECT_GT(v, 0.5f);
    EXPECT_LT(v, 2.0f) << "drag 2 over a second leaves about e^-2 of the speed";

    auto* rb = braking->GetComponent<Rigidbody2D>();
    // Sleeping also clears the velocity, so the car stays put until a new velocity wakes it.
    rb->Sleep();
    EXPECT_TRUE(rb->IsSleeping());
    EXPECT_EQ(rb->velocity(), (Vector2{0, 0}));
    const Vector2 at = Position(braking);
    Steps(5);
    EXPECT_EQ(Position(braking), at);
    rb->SetVelocity({1, 0});
    EXPECT_TRUE(rb->IsAwake());

    GameObject* lift = Car("Lift", {0, -10});
    auto* kinematic = lift->GetComponent<Rigidbody2D>();
    kinematic->SetBodyType(RigidbodyType2D::Kinematic);
    // Sets a target that the next step reaches; afterwards the velocity is zero again, so the lift
    // does not run on past it.
    kinematic->MovePosition({1.5f, -9});
    kinematic->MoveRotation(30);
    Steps(1);
    EXPECT_NEAR(Position(lift).x, 1.5f, 1e-4f);
    EXPECT_NEAR(Position(lift).y, -9.0f, 1e-4f);
    EXPECT_NEAR(lift->transform().rotationZ(), 30.0f, 1e-3f);
    Steps(3);
    EXPECT_NEAR(Position(lift).x, 1.5f, 1e-4f) << "it stays where it was moved to";
    EXPECT_EQ(kinematic->velocity(), (Vector2{0, 0}));
    // 18.5 units in one step would take a speed of 925 units a second.
    kinematic->MovePosition({20, -9});
    Steps(1);
    EXPECT_NEAR(Position(lift).x, 20.0f, 1e-4f) << "too far for one step: a teleport";
}

TEST_F(Bodies, ABodysOwnColliderKeepsItsShapeThroughMovesAndFollowsEveryScaleChange) {
    // The car drives and turns for a while (its outline stays as it is),
    // then its own scale and a holder's scale change: each counts at the
    // next step, however long the outline had stood.
    GameObject* holder = GameObject::Create("Holder");
    GameObject* car = Car("Car", {0, 0}, {3, 0});
    car->transform().SetParent(&holder->transform());
    auto* rb = car->GetComponent<Rigidbody2D>();
    rb->SetAngularVelocity(30.0f);
    Steps(20);
    rb->SetVelocity({0, 0});
    rb->SetAngularVelocity(0);
    // Turned back to 0 so that the box's long side lies along x, where the probes are placed.
    rb->SetRotation(0.0f);
    Steps(1);
    const auto hitAlong = [&](float dx) {
        // The car's place is read afresh for each probe, because scaling the holder also moves the
        // car away from the holder's origin.
        const Vector2 at = Position(car);
        return Physics2D::OverlapPoint({at.x + dx, at.y}) == car->GetComponent<Collider2D>();
    };
    EXPECT_TRUE(hitAlong(0.45f));
    EXPECT_FALSE(hitAlong(0.8f));

    struct Case {
        const char* what;
        // Null stands for resetting both the car and the holder.
        Transform* scaled;
        Vector3 scale;
        float inside, outside;
    };
    // The cases build on each other, so their order matters. Half the width is 0.5 at first, 1
    // with the car's scale of 2, and 2 once the holder doubles it again; the probes lie just
    // inside and outside those edges.
    const Case cases[] = {
        {"the car's own scale", &car->transform(), {2, 1, 1}, 0.9f, 1.1f},
        {"a holder's scale", &holder->transform(), {2, 1, 1}, 1.9f, 2.1f},
        {"both back to one", nullptr, {1, 1, 1}, 0.45f, 0.8f},
    };
    for (const Case& c : cases) {
        if (c.scaled) {
            c.scaled->SetLocalScale(c.scale);
        } else {
            car->transform().SetLocalScale(c.scale);
            holder->transform().SetLocalScale(c.scale);
        }
        Steps(1);
        EXPECT_TRUE(hitAlong(c.inside)) << c.what;
        EXPECT_FALSE(hitAlong(c.outside)) << c.what;
    }
}

TEST_F(Bodies, ABodysOwnColliderTakesEveryEditOfItsOwnValuesWhileItDrives) {
    // The outline a driving body keeps is dropped by any edit of the
    // collider's own values: at once, and still at the steps after, when
    // only the body's moves would not reshape it. An edit undone before the
    // step leaves the outline it had.
    GameObject* car = Car("Car", {0, 0}, {0, 0});
    auto* box = car->GetComponent<BoxCollider2D>();
    GameObject* ball = Object("Ball", {0, 10}, Road);
    // Without gravity the ball stays 10 units above the car, well away from its probes.
    ball->AddComponent<Rigidbody2D>()->SetGravityScale(0);
    auto* circle = ball->AddComponent<CircleCollider2D>();
    circle->SetRadius(0.5f);
    Steps(2);
    const auto hit = [](Collider2D* c, Vector2 at) { return Physics2D::OverlapPoint(at) == c; };

    struct Case {
        const char* what;
        std::function<void()> edit;
        Collider2D* collider;
        Vector2 inside, outside; // from the object's place
    };
    // The edits add up from row to row. A box 3 long reaches 1.5 to each side; moved by 2 it
    // covers 0.5 to 3.5, so 0.4 is now outside. The ball keeps its radius of 2 through the row
    // that sets the offset and takes it back.
    const Case cases[] = {
        {"a longer box", [&] { box->SetSize({3, 0.5f}); }, box, {1.4f, 0}, {1.6f, 0}},
        {"the box moved off its centre", [&] { box->SetOffset({2, 0}); }, box, {3.4f, 0}, {0.4f, 0}},
        {"a wider ball", [&] { circle->SetRadius(2.0f); }, circle, {1.9f, 0}, {2.1f, 0}},
        {"the ball's offset set and set back",
         [&] {
             circle->SetOffset({5, 0});
             circle->SetOffset({0, 0});
         },
         circle, {1.9f, 0}, {2.1f, 0}},
        {"the box back as it was",
         [&] {
             box->SetOffset({0, 0});
             box->SetSize({1, 0.5f});
         },
         box, {0.45f, 0}, {0.55f, 0}},
    };
    for (const Case& c : cases) {
        c.edit();
        GameObject& g = c.collider->gameObject();
        const auto check = [&](const char* when) {
            const Vector2 at = Position(&g);
            EXPECT_TRUE(hit(c.collider, at + c.inside)) << c.what << ", " << when;
            EXPECT_FALSE(hit(c.collider, at + c.outside)) << c.what << ", " << when;
        };
        // No step has run since the edit, so the query itself has to see the new shape.
        check("at once");
        // The body turns a full circle and comes back: every step moves it.
        auto* rb = g.GetComponent<Rigidbody2D>();
        // Four quarter turns end at 360 degrees, the starting pose, so the same probes hold for a
        // box that is off its centre.
        for (int i = 1; i <= 4; ++i) {
            rb->SetRotation(90.0f * static_cast<float>(i));
            Steps(1);
        }
        check("after the body's moves");
    }
}

TEST_F(Bodies, ABodySwitchedOffAndOnKeepsItsVelocity) {
    GameObject* car = Car("Car", {0, 0}, {3, 0});
    Steps(1);
    car->SetActive(false);
    // Switching the object off takes its body out of the world, so the five steps that follow
    // leave the car at 3 * 0.02 = 0.06.
    EXPECT_EQ(rt.GetSubsystem<PhysicsWorld>()->bodyCount(), 0);
    Steps(5);
    EXPECT_NEAR(Position(car).x, 0.06f, 1e-4f);
    car->SetActive(true);
    // The velocity is back before a step has run; the next one adds another 0.06 and brings the
    // car to 0.12.
    EXPECT_NEAR(car->GetComponent<Rigidbody2D>()->velocity().x, 3.0f, 1e-4f);
    Steps(1);
    EXPECT_NEAR(Position(car).x, 0.12f, 1e-4f);
}

} // namespace

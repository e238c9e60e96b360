// Solid contacts: what a crash reports, and which layers crash at all.
#include <gtest/gtest.h>

#include "physics/PhysicsTestSupport.h"

using namespace Engine;
using namespace PhysicsTest;

namespace {

class Collisions : public World {};

TEST_F(Collisions, HeadOnCrashReportsPointsNormalsAndRelativeVelocityToEachSide) {
    GameObject* a = Car("A", {-2, 0}, {5, 0});
    GameObject* b = Car("B", {2, 0}, {-5, 0});
    Steps(40);
    ASSERT_EQ(Count("A>hit:B"), 1);
    ASSERT_EQ(Count("B>hit:A"), 1);

    const Collision2D& seenByA = a->GetComponent<Recorder>()->collisions.at(0);
    const Collision2D& seenByB = b->GetComponent<Recorder>()->collisions.at(0);
    EXPECT_EQ(seenByA.collider, b->GetComponent<BoxCollider2D>());
    EXPECT_EQ(seenByA.otherCollider, a->GetComponent<BoxCollider2D>());
    EXPECT_EQ(seenByA.rigidbody, b->GetComponent<Rigidbody2D>());
    EXPECT_EQ(seenByA.otherRigidbody, a->GetComponent<Rigidbody2D>());
    EXPECT_EQ(seenByA.gameObject(), b);

    // The boxes meet face to face at x 0: two points, one at each corner of
    // the 0.5 high faces, normals pointing from the other car to oneself.
    for (const Collision2D* c : {&seenByA, &seenByB}) {
        ASSERT_EQ(c->contactCount(), 2);
        float ys[2];
        for (int i = 0; i < 2; ++i) {
            EXPECT_NEAR(c->GetContact(i).point.x, 0.0f, 0.06f);
            ys[i] = c->GetContact(i).point.y;
            EXPECT_LE(c->GetContact(i).separation, 0.01f);
        }
        EXPECT_NEAR(std::min(ys[0], ys[1]), -0.25f, 0.02f);
        EXPECT_NEAR(std::max(ys[0], ys[1]), 0.25f, 0.02f);
    }
    EXPECT_NEAR(seenByA.GetContact(0).normal.x, -1.0f, 1e-4f);
    EXPECT_NEAR(seenByA.GetContact(0).normal.y, 0.0f, 1e-4f);
    EXPECT_NEAR(seenByB.GetContact(0).normal.x, 1.0f, 1e-4f);
    EXPECT_EQ(seenByA.GetContact(0).collider, seenByA.collider);
    // As they met: the other car closing in at 10 units a second.
    EXPECT_NEAR(seenByA.relativeVelocity.x, -10.0f, 1e-3f);
    EXPECT_NEAR(seenByB.relativeVelocity.x, 10.0f, 1e-3f);
    // Box2D ran the crash: the cars did not pass through each other.
    EXPECT_LT(Position(a).x, Position(b).x);
}

TEST_F(Collisions, PushAlongTheContactNormalAtAPointDrivesTheWreckAwayAndSpinsIt) {
    // The wreck's push of the crash handling: an impulse along the normal
    // (pointing at the wreck) applied off its centre.
    GameObject* wreck = Car("Wreck", {0, 0});
    auto* rb = wreck->GetComponent<Rigidbody2D>();
    rb->SetMass(2.0f);
    Steps(1);
    rb->AddForceAtPosition({-1.0f, 0.0f}, {0.5f, 0.25f}, ForceMode2D::Impulse);
    EXPECT_NEAR(rb->velocity().x, -0.5f, 1e-4f) << "impulse / mass, whatever the box's size";
    EXPECT_GT(rb->angularVelocity(), 0.0f) << "a push to the left above the centre turns it counter-clockwise";
    EXPECT_TRUE(rb->IsAwake());
    const float before = Position(wreck).x;
    Steps(5);
    EXPECT_LT(Position(wreck).x, before);
    EXPECT_NE(wreck->transform().rotationZ(), 0.0f) << "the turn reaches the Transform";
}

TEST_F(Collisions, AHazardVehicleRunsThroughASleepingCarWithoutSlowing) {
    GameObject* car = Car("Car", {0, 0});
    car->GetComponent<Rigidbody2D>()->Sleep(); // as a car fresh from the pool
    GameObject* train = Car("Train", {-5, 0}, {5, 0}, Hazard, {3, 1});
    auto* rails = train->GetComponent<Rigidbody2D>();
    rails->SetBodyType(RigidbodyType2D::Kinematic);
    rails->SetVelocity({5, 0});
    Steps(50);
    ASSERT_EQ(Count("Car>hit:Train"), 1);
    EXPECT_EQ(car->GetComponent<Recorder>()->collisions[0].rigidbody, rails);
    EXPECT_EQ(Count("Train>hit:Car"), 1);
    EXPECT_NEAR(Position(train).x, 0.0f, 1e-3f) << "the train keeps its timetable";
    EXPECT_GT(Position(car).x, 1.0f) << "the car was shoved along";
}

struct LayerCase {
    int a, b;
    bool crash;
};

class LayerPairs : public World, public ::testing::WithParamInterface<LayerCase> {};

TEST_P(LayerPairs, RoadAndBridgeKeepApartWhileEachCrashesWithItselfAndHazards) {
    const LayerCase c = GetParam();
    GameObject* a = Car("A", {-2, 0}, {5, 0}, c.a);
    GameObject* b = Car("B", {2, 0}, {-5, 0}, c.b);
    Steps(60);
    EXPECT_EQ(Count("A>hit:B"), c.crash ? 1 : 0);
    EXPECT_EQ(Count("B>hit:A"), c.crash ? 1 : 0);
    EXPECT_EQ(Physics2D::GetIgnoreLayerCollision(c.a, c.b), !c.crash);
    if (c.crash) EXPECT_LT(Position(a).x, Position(b).x);
    else EXPECT_NEAR(Position(a).x, 4.0f, 1e-3f) << "passed under the bridge untouched";
}

INSTANTIATE_TEST_SUITE_P(Layers, LayerPairs,
                         ::testing::Values(LayerCase{Road, Road, true}, LayerCase{Bridge, Bridge, true},
                                           LayerCase{Road, Bridge, false}, LayerCase{Bridge, Road, false},
                                           LayerCase{Road, Hazard, true}, LayerCase{Bridge, Hazard, true}));

TEST_F(Collisions, ZonesAndLightsReportCarsOnBothLevels) {
    Zone("Zone", {3, 0});
    Zone("Light", {3, 3}, {2, 2}, LightLayer);
    Car("Ground", {0, 0}, {10, 0}, Road);
    Car("Deck", {0, 3}, {10, 0}, Bridge);
    Car("DeckToo", {0, 0.3f}, {10, 0}, Bridge);
    Steps(30);
    EXPECT_EQ(Count("Zone>enter:Ground"), 1);
    EXPECT_EQ(Count("Zone>enter:DeckToo"), 1);
    EXPECT_EQ(Count("Light>enter:Deck"), 1);
    EXPECT_EQ(Count("Ground>hit:DeckToo"), 0) << "their boxes overlap, but road and bridge never touch";
}

TEST_F(Collisions, ALayerChangeMidFlightTakesEffectAtTheNextStep) {
    // A car on the bridge passes through a car on the road below.
    GameObject* below = Car("Below", {0, 0}, {0, 0}, Road);
    GameObject* above = Car("Above", {3, 0}, {-5, 0}, Bridge);
    while (Position(above).x > 0.3f) Steps(1);
    ASSERT_TRUE(Heard().empty());
    // Deep inside the other car, it drives off the bridge onto the road.
    above->SetLayer(Road);
    EXPECT_EQ(Physics2D::OverlapCircleAll({0, 0}, 0.1f, LayerMask(1 << Road)).size(), 2u)
        << "queries see the new layer at once";
    Steps(1);
    EXPECT_EQ(Count("Above>hit:Below"), 1);
    EXPECT_EQ(Count("Below>hit:Above"), 1);

    // And back up: the road car stops seeing it at the next step.
    Heard().clear();
    above->SetLayer(Bridge);
    below->GetComponent<Rigidbody2D>()->SetVelocity({0, 0});
    above->GetComponent<Rigidbody2D>()->SetVelocity({-5, 0});
    const float x = Position(above).x;
    Steps(10);
    EXPECT_NEAR(Position(above).x, x - 1.0f, 0.05f) << "no longer held up by the road car";
    EXPECT_TRUE(Heard().empty());
}

TEST_F(Collisions, IgnoringALayerPairAtRunTimeRefiltersExistingColliders) {
    Physics2D::IgnoreLayerCollision(Road, Hazard);
    Car("Car", {-2, 0}, {5, 0}, Road);
    Car("Train", {2, 0}, {-5, 0}, Hazard);
    Steps(60);
    EXPECT_TRUE(Heard().empty());
    Physics2D::IgnoreLayerCollision(Road, Hazard, false);
    GameObject::Find("Car")->GetComponent<Rigidbody2D>()->SetVelocity({-5, 0});
    GameObject::Find("Train")->GetComponent<Rigidbody2D>()->SetVelocity({5, 0});
    Steps(60);
    EXPECT_EQ(Count("Car>hit:Train"), 1);
}

} // namespace

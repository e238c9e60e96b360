// Road levels: bridge zones moving cars between the ground and the bridge
// (drawing orders and collision layers), the stop-behind-cars switch zone,
// and the design-time drawing orders of map sprites.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/render/MeshRenderer.h"
#include "game/road/LayerChanger.h"
#include "game/road/SetLayerOrder.h"
#include "game/road/Shadow.h"
#include "game/traffic/ChangeStopForCar.h"
#include "tests/sim/TrafficWorld.h"

using namespace TrafficTest;
using Korvane::CarStatus;
using Korvane::Cars;
using Korvane::LayerChanger;
using Korvane::SetLayerOrder;
using Order = Korvane::Constant::LayerOrder;

namespace {

// Drives cars over zones laid across a road and checks what each zone changes on the car that
// enters it. Bridge zones move a car's drawing orders and collision layer together, which is what
// lets two cars cross at the same point without a crash. The helpers place such a zone and take a
// snapshot of a car's values, so a test can compare them before, on and after the bridge. Other
// tests cover the switch for stopping behind cars and the drawing orders given to map sprites.
class BridgeTest : public TrafficWorld {
protected:
    // A layer zone across the south-north road at height `y`.
    static LayerChanger* LayerZone(const std::string& name, float y, LayerChanger::RoadType type) {
        // The zone is 3 wide and 0.2 high, centred on x = 0, so a car on the south-north road
        // passes through it in a short stretch around `y`.
        Engine::GameObject* zone = Zone(name, "Change", {0.0f, y}, {3.0f, 0.2f});
        zone->GetComponent<Engine::BoxCollider2D>()->SetIsTrigger(false); // the zone makes itself a trigger
        auto* changer = zone->AddComponent<LayerChanger>();
        // Set before the first step, because the zone picks its collision layer from this type
        // when it starts.
        changer->roadType = type;
        return changer;
    }
    // Three drawing orders and the physics layer, copied as plain numbers, so a snapshot keeps its
    // values while the car drives on.
    struct Orders {
        int car, status, shadow, layer;
    };
    // The braces fill the fields in the order they are declared, so the two lists have to be
    // changed together.
    static Orders OrdersOf(const Cars* car) {
        return {car->Sprite()->sortingOrder, car->StatusSprite()->sortingOrder,
                car->shadow->meshRenderer()->sortingOrder, car->gameObject().layer()};
    }
};

// The same meeting is played with and without the bridge zones. The second case proves that the
// cars really do crash when nothing separates them; its count is 2 because each car counts its own
// crash.
TEST_F(BridgeTest, ACarOnTheBridgeDoesNotCollideWithOneBelow) {
    struct Case {
        const char* name;
        bool bridge;
        int accidents;
    };
    for (const Case& c : std::vector<Case>{{"over a bridge", true, 0}, {"on one level", false, 2}}) {
        SCOPED_TRACE(c.name);
        // Each case needs a fresh world. The first round throws away the one the framework had
        // just set up, and the last world is taken down by the framework, so pointers from an
        // earlier case must not be kept.
        TearDown();
        SetUp();
        const int ground = Layer("CarCollisionLayer1");
        const int bridge = Layer("CarCollisionLayer2");
        // Both cars reach the crossing at (0, 0) at the same moment.
        Korvane::Path* westEast = StraightLane("WestEast", {-12.0f, 0.0f}, {0.0f, 0.0f}, false);
        Korvane::Path* southNorth = StraightLane("SouthNorth", {0.0f, -12.0f}, {0.0f, 0.0f}, false);
        if (c.bridge) {
            LayerZone("BridgeOn", -4.0f, LayerChanger::RoadType::Bridge);
            // The car is already on the bridge when it enters this second zone. The checks below
            // expect the plain bridge values, so a zone that added to the order instead of setting
            // it would fail here.
            LayerZone("BridgeOnAgain", -3.0f, LayerChanger::RoadType::Bridge);
            LayerZone("BridgeOff", 4.0f, LayerChanger::RoadType::Road);
        }
        Cars* below = Spawn(westEast);
        Cars* above = Spawn(southNorth);
        // One step after the spawn the car is still far below the first zone at y = -4, so these
        // are its values on the ground.
        Step();
        const Orders start = OrdersOf(above);
        EXPECT_EQ(start.car, Order::Car_Road);
        EXPECT_EQ(start.status, Order::Status_Road);
        EXPECT_EQ(start.layer, ground);

        // At y = -0.5 the car is past both bridge zones and has not reached the road zone at y =
        // 4.
        ASSERT_TRUE(StepUntil([&] { return Y(above) > -0.5f; }, 6.0f));
        if (c.bridge) {
            const Orders on = OrdersOf(above);
            EXPECT_EQ(on.car, Order::Car_Bridge);
            EXPECT_EQ(on.status, Order::Status_Bridge);
            EXPECT_EQ(on.shadow, Order::Shadow_Bridge);
            EXPECT_EQ(on.layer, bridge);
        }
        // Guards against a pass by luck: if the lower car were early or late, the count of 0 would
        // say nothing about the layers.
        EXPECT_NEAR(X(below), 0.0f, 1.0f) << "the two cars meet at the crossing";
        // Time enough for the crash to be counted in one case, and in the other for the car to
        // pass the zone at y = 4 that takes it back to the road.
        Seconds(3.0f);
        EXPECT_EQ(Manager->GetAccidentCount(), c.accidents);
        if (c.bridge) {
            EXPECT_EQ(below->CurrentCarStatus(), CarStatus::Normal);
            EXPECT_EQ(above->CurrentCarStatus(), CarStatus::Normal);
            EXPECT_GT(Y(above), 4.5f);
            const Orders off = OrdersOf(above);
            EXPECT_EQ(off.car, Order::Car_Road);
            EXPECT_EQ(off.status, Order::Status_Road);
            EXPECT_EQ(off.shadow, Order::Shadow_Road);
            EXPECT_EQ(off.layer, ground);
            EXPECT_EQ(OrdersOf(below).layer, ground);
        }
    }
}

// There is no zone leading off the bridge here, so the car goes into the pool with its bridge
// values. The ground values seen afterwards can only come from the pool round trip.
TEST_F(BridgeTest, ACarBackInThePoolLeavesTheBridgeBehind) {
    Korvane::Path* southNorth = StraightLane("SouthNorth", {0.0f, -12.0f}, {0.0f, 0.0f});
    LayerZone("BridgeOn", -4.0f, LayerChanger::RoadType::Bridge);
    Cars* car = Spawn(southNorth);
    ASSERT_TRUE(StepUntil([&] { return car->gameObject().layer() == Layer("CarCollisionLayer2"); }, 6.0f));
    Manager->DestroyCar(car);
    Cars* again = Spawn(southNorth);
    // Confirms that the pool handed out the same car; a new one would have ground values anyway
    // and prove nothing.
    ASSERT_EQ(again, car);
    const Orders orders = OrdersOf(again);
    EXPECT_EQ(orders.layer, Layer("CarCollisionLayer1"));
    EXPECT_EQ(orders.car, Order::Car_Road);
    EXPECT_EQ(orders.status, Order::Status_Road);
    EXPECT_EQ(orders.shadow, Order::Shadow_Road);
}

TEST_F(BridgeTest, LayerMasksNameTheirHighestLayer) {
    struct Case {
        int mask, layer;
    };
    // The highest set bit wins: bits 3 and 5 together make 40 and give layer 5. Zero has no layer
    // and a negative mask is not accepted, so both give -1.
    for (const Case& c : std::vector<Case>{{0, -1}, {-8, -1}, {1, 0}, {(1 << 3) | (1 << 5), 5}, {1 << 8, 8}, {1 << 30, 30}}) {
        SCOPED_TRACE(c.mask);
        EXPECT_EQ(LayerChanger::LayermaskToLayer(c.mask), c.layer);
    }
    // A started zone knows its level's layer and has made itself a trigger.
    LayerChanger* on = LayerZone("On", 0.0f, LayerChanger::RoadType::Bridge);
    LayerChanger* off = LayerZone("Off", 2.0f, LayerChanger::RoadType::Road);
    // The zones work out their mask and make themselves triggers when they start. LayerZone had
    // switched the trigger off, so finding it on shows that the zone did it.
    Step();
    EXPECT_EQ(on->CollisionLayer, Engine::LayerMask::GetMask({"CarCollisionLayer2"}));
    EXPECT_EQ(off->CollisionLayer, Engine::LayerMask::GetMask({"CarCollisionLayer1"}));
    EXPECT_TRUE(on->GetComponent<Engine::BoxCollider2D>()->isTrigger());
}

// The zone itself is untagged in each case; what decides is the tag of the car that enters.
TEST_F(BridgeTest, TheStopSwitchZoneSetsTheFlagOfVehiclesOnly) {
    struct Case {
        const char* name;
        const char* tag;
        bool toggleValue, flagAfter;
    };
    const std::vector<Case> cases = {
        {"a car, switched off", "Vehicle", false, false},
        {"a car, switched on", "Vehicle", true, true},
        {"not tagged as a vehicle", "Untagged", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        Korvane::Path* lane = WestEastRoad(/*withLight=*/false);
        Engine::GameObject* zone = Zone("StopSwitch", "Untagged", {-4.0f, 0.0f}, {0.2f, 3.0f});
        zone->AddComponent<Korvane::VehicleUtilites::ChangeStopForCar>()->ToggleValue = c.toggleValue;
        Cars* car = Spawn(lane);
        car->gameObject().SetTag(c.tag);
        // The flag starts as the opposite of what the zone sets, so a change can be seen. In the
        // untagged case it starts true, the zone would set false, and it has to stay true.
        car->StopForOtherCars = !c.toggleValue;
        // The zone is centred on x = -4 and is 0.2 wide, so by x = -2 the car's centre is well
        // past it.
        ASSERT_TRUE(StepUntil([&] { return X(car) > -2.0f; }, 6.0f));
        EXPECT_EQ(car->StopForOtherCars, c.flagAfter);
        // Leaving the zone changes nothing.
        Seconds(1.0f);
        EXPECT_EQ(car->StopForOtherCars, c.flagAfter);
    }
}

TEST_F(BridgeTest, MapSpritesTakeTheDrawingOrderOfTheirKind) {
    using Type = SetLayerOrder::SpriteType;
    struct Case {
        Type type;
        int order;
    };
    Engine::GameObject* parent = Engine::GameObject::Create("Junction");
    // Bridge kinds lie 10 above their road kinds, 1 and 11 for surfaces and 10 and 20 for lights,
    // and the airplane at 21 is drawn over them all.
    for (const Case& c : std::vector<Case>{{Type::Road, 1},
                                           {Type::Bridge, 11},
                                           {Type::TrafficLight_Road, 10},
                                           {Type::TrafficLight_Bridge, 20},
                                           {Type::Airplane, 21}}) {
        Engine::GameObject* sprite = Child(parent, "Sprite", {0.0f, 0.0f, 0.0f});
        auto* renderer = sprite->AddComponent<Engine::SpriteRenderer>();
        auto* setter = sprite->AddComponent<SetLayerOrder>();
        setter->type = c.type;
        // Called by hand, as no editor runs here. It returns true when it found an order to give
        // and false when it left the renderer alone.
        EXPECT_TRUE(setter->OnValidate());
        EXPECT_EQ(renderer->sortingOrder, c.order);
    }

    // A marker sits one below the sprite just before it.
    Engine::GameObject* light = Engine::GameObject::Create("Light");
    Engine::GameObject* lamp = Child(light, "Lamp", {0.0f, 0.0f, 0.0f});
    lamp->AddComponent<Engine::SpriteRenderer>()->sortingOrder = 10;
    Engine::GameObject* marker = Child(light, "Marker", {0.0f, 0.0f, 0.0f});
    auto* markerRenderer = marker->AddComponent<Engine::SpriteRenderer>();
    auto* markerSetter = marker->AddComponent<SetLayerOrder>();
    markerSetter->type = Type::TrafficLight_Wave;
    // This kind has no fixed number: the lamp just before it has order 10, so the marker gets 9.
    EXPECT_TRUE(markerSetter->OnValidate());
    EXPECT_EQ(markerRenderer->sortingOrder, 9);

    // The first child has no sprite before it to follow.
    marker->transform().SetSiblingIndex(0);
    // A value that differs from the earlier 9, so the last check shows that a refused call leaves
    // the renderer as it was.
    markerRenderer->sortingOrder = 3;
    EXPECT_FALSE(markerSetter->OnValidate());
    EXPECT_EQ(markerRenderer->sortingOrder, 3);
}

} // namespace

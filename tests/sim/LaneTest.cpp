// Lanes and spawning: the lone lane's loop and its entrance check, lane
// groups, the geometry lanes answer for their cars, spline routes, and the
// VIP promotion of freshly made cars.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/Scene.h"
#include "game/traffic/PathGroup.h"
#include "game/traffic/RandomiseCarType.h"
#include "tests/sim/TrafficWorld.h"

using namespace TrafficTest;
using Korvane::CarStatus;
using Korvane::Cars;
using Korvane::Path;

namespace {

class LaneTest : public TrafficWorld {
protected:
    // Cars handed out by the pool and still on the map.
    int CarsOut() const {
        int n = 0;
        for (Engine::GameObject* g : Rt->activeScene().AllObjects())
            if (g->GetComponent<Cars>() && Engine::Pool::IsSpawned(g)) ++n;
        return n;
    }
    int CarsOn(const Path* lane) const {
        int n = 0;
        for (Engine::GameObject* g : Rt->activeScene().AllObjects())
            if (const Cars* car = g->GetComponent<Cars>(); car && Engine::Pool::IsSpawned(g) && car->CurrentPath == lane)
                ++n;
        return n;
    }
    // Something tagged as a vehicle over a lane's entrance circle (a queued car).
    static Engine::GameObject* Blocker(const Path* lane) {
        return Blocker(lane->LaneCheck().at(0)->transform().position());
    }
    static Engine::GameObject* Blocker(Engine::Vector3 at) {
        Engine::GameObject* block = Engine::GameObject::Create("Queued");
        block->SetTag("Vehicle");
        block->SetLayer(Layer("CarCollisionLayer1"));
        block->transform().SetPosition(at);
        auto* box = block->AddComponent<Engine::BoxCollider2D>();
        box->SetSize({0.5f, 0.5f});
        box->SetIsTrigger(true); // it only has to be seen, not hit
        return block;
    }
    Path* SplineLane(const std::string& name, std::vector<Engine::Vector3> points) {
        Engine::GameObject* object = Engine::GameObject::Create(name);
        object->SetActive(false);
        object->AddComponent<Engine::Spline>()->SetPoints(std::move(points));
        Path* lane = object->AddComponent<Path>();
        lane->MarkControlled(true);
        object->SetActive(true);
        return lane;
    }
};

TEST_F(LaneTest, ALoneLaneSpawnsAfterEachRandomDelayAndThePauseHoldsIt) {
    Path* lane = StraightLane("West", {-12.0f, 0.0f}, {0.0f, 0.0f}, /*countPoint=*/false, /*selfSpawn=*/true,
                              {2.0f, 2.0f});
    Step();
    Step(); // the first attempt, scheduled at the lane's first frame
    EXPECT_EQ(CarsOut(), 1);
    Seconds(1.9f);
    EXPECT_EQ(CarsOut(), 1);
    Seconds(0.2f);
    EXPECT_EQ(CarsOut(), 2);

    Manager->TogglePauseGame();
    Seconds(5.0f);
    EXPECT_EQ(CarsOut(), 2);
    Manager->TogglePauseGame();
    Seconds(1.6f);
    EXPECT_EQ(CarsOut(), 2);
    Seconds(0.4f);
    EXPECT_EQ(CarsOut(), 3);
    EXPECT_EQ(CarsOn(lane), 3);
}

TEST_F(LaneTest, AFullEntranceSkipsOneAttemptOnCountingLanesOnly) {
    struct Case {
        const char* name;
        bool countPoint;
        int carsWhileBlocked;
    };
    for (const Case& c : std::vector<Case>{{"counting lane", true, 0}, {"tinted lane", false, 1}}) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        // A queued car over the entrance circle (half a unit in) before the
        // lane's first attempt.
        Engine::GameObject* queued = Blocker(Engine::Vector3{-11.5f, 0.0f, 0.0f});
        Path* lane = StraightLane("West", {-12.0f, 0.0f}, {0.0f, 0.0f}, c.countPoint, /*selfSpawn=*/true,
                                  {2.0f, 2.0f});
        Step(2);
        EXPECT_EQ(lane->IsFull(), c.countPoint);
        EXPECT_EQ(CarsOut(), c.carsWhileBlocked);

        // The queue moves on; the lane waits a full delay before it tries again.
        Engine::Object::Destroy(queued);
        Seconds(1.0f);
        EXPECT_FALSE(lane->IsFull());
        EXPECT_EQ(CarsOut(), c.carsWhileBlocked);
        Seconds(1.2f);
        EXPECT_EQ(CarsOut(), c.carsWhileBlocked + 1);
    }
}

TEST_F(LaneTest, WritingIsControlledStartsOrEndsTheLanesOwnLoop) {
    Path* lane = StraightLane("West", {-12.0f, 0.0f}, {0.0f, 0.0f}, false, /*selfSpawn=*/true, {2.0f, 2.0f});
    Step(2);
    ASSERT_EQ(CarsOut(), 1);
    // A second loop beside the first: attempts at 1, 3, ... besides 0, 2, 4, ...
    Seconds(1.0f);
    lane->SetIsControlled(false);
    Step(2);
    EXPECT_EQ(CarsOut(), 2);
    Seconds(3.0f);
    EXPECT_EQ(CarsOut(), 5);

    // Under a group's control both loops end at their next attempt, and a
    // loop started meanwhile ends at once.
    lane->SetIsControlled(true);
    lane->InitSelfSpawn();
    Seconds(6.0f);
    EXPECT_EQ(CarsOut(), 5);
    lane->SetIsControlled(false);
    Step(2);
    EXPECT_EQ(CarsOut(), 6);
}

TEST_F(LaneTest, TheLoopEndsWithTheLevel) {
    StraightLane("West", {-12.0f, 0.0f}, {0.0f, 0.0f}, false, /*selfSpawn=*/true, {2.0f, 2.0f});
    Step(2);
    ASSERT_EQ(CarsOut(), 1);
    Manager->GameOnGoalScreen();
    Seconds(2.5f);
    Manager->GameStarted();
    Seconds(6.0f);
    EXPECT_EQ(CarsOut(), 1) << "the attempt after the end stopped the loop for good";
}

class LaneGroupTest : public LaneTest {
protected:
    // A group of three parallel west-east lanes at y = 0, 2, 4.
    Korvane::PathGroup* Group(GameHelper::Helper::Range delay) {
        Engine::GameObject* object = Engine::GameObject::Create("Group");
        object->SetActive(false);
        for (int i = 0; i < 3; ++i) {
            const float y = 2.0f * static_cast<float>(i);
            Path* lane = StraightLane("Lane" + std::to_string(i), {-12.0f, y}, {0.0f, y}, true, /*selfSpawn=*/true);
            lane->transform().SetParent(&object->transform(), true);
            Lanes.push_back(lane);
        }
        auto* group = object->AddComponent<Korvane::PathGroup>();
        group->SpawnDelay = delay;
        object->SetActive(true);
        return group;
    }
    std::vector<Path*> Lanes;
};

TEST_F(LaneGroupTest, TheGroupGathersItsLanesAndDrivesThem) {
    Korvane::PathGroup* group = Group({2.0f, 2.0f});
    ASSERT_EQ(group->childs.size(), 3u);
    for (size_t i = 0; i < Lanes.size(); ++i) {
        EXPECT_EQ(group->childs[i].Get(), Lanes[i]);
        EXPECT_TRUE(Lanes[i]->IsControlled());
    }
    Step(2);
    // The first attempt is on lane 0; the lanes' own loops never run.
    EXPECT_EQ(CarsOn(Lanes[0]), 1);
    EXPECT_EQ(CarsOut(), 1);
    Seconds(2.1f);
    EXPECT_EQ(CarsOut(), 2);
    for (int i = 0; i < 50; ++i) {
        const int pick = group->RandomPath();
        EXPECT_GE(pick, 0);
        EXPECT_LE(pick, 2);
        EXPECT_FLOAT_EQ(group->RandomTime(), 2.0f);
    }
}

TEST_F(LaneGroupTest, AFullLaneHandsTheCarToTheNextOne) {
    Group({2.0f, 2.0f});
    Step();
    Blocker(Lanes[0]);
    Step(2);
    EXPECT_EQ(CarsOn(Lanes[0]), 0);
    EXPECT_EQ(CarsOn(Lanes[1]), 1);
    EXPECT_EQ(CarsOut(), 1);
}

TEST_F(LaneGroupTest, AllLanesFullMakesNothingAndWaitsAFullDelay) {
    Korvane::PathGroup* group = Group({2.0f, 2.0f});
    Step();
    std::vector<Engine::GameObject*> queued;
    for (Path* lane : Lanes) queued.push_back(Blocker(lane));
    Step(2);
    EXPECT_EQ(CarsOut(), 0);
    EXPECT_EQ(group->PathTestCount(), 0) << "the tries are counted afresh for the next attempt";

    // Freeing the last lane lets the next attempt, a full delay later, make a
    // car there whichever lane it starts from.
    Engine::Object::Destroy(queued[2]);
    Seconds(1.8f);
    EXPECT_EQ(CarsOut(), 0);
    Seconds(0.3f);
    EXPECT_EQ(CarsOn(Lanes[2]), 1);
}

TEST_F(LaneTest, LanesAnswerTheirCarsGeometricQuestions) {
    // A straight spline 50 long: half a unit back from its middle is 0.49.
    Path* spline = SplineLane("Spline", {{0.0f, 0.0f, 0.0f}, {50.0f, 0.0f, 0.0f}});
    Step();
    EXPECT_NEAR(spline->DistancePerUnit(), 0.5f, 1e-4f);
    const Engine::Vector3 middle = spline->spline->GetPosition(0.5f);
    const Engine::Vector3 expected = spline->spline->GetPosition(0.49f);
    for (float percentage : {0.0f, 50.0f}) {
        SCOPED_TRACE(percentage);
        const Engine::Vector2 back = spline->GetPointDistanceAway(middle, 0.5f, percentage);
        EXPECT_NEAR(back.x, expected.x, 1e-3f);
        EXPECT_NEAR(back.y, expected.y, 1e-3f);
    }
    Engine::Vector2 d{0.0f, 0.0f};
    spline->CorrectDirection(d);
    EXPECT_NEAR(d.x, 1.0f, 1e-4f);
    EXPECT_NEAR(d.y, 0.0f, 1e-4f);
    EXPECT_NEAR(spline->EntrancePosition().x, 0.0f, 1e-4f);

    // A Child lane goes from its object through its first child.
    Path* straight = StraightLane("Diagonal", {0.0f, 0.0f}, {3.0f, 4.0f});
    straight->CorrectDirection(d);
    EXPECT_NEAR(d.x, 0.6f, 1e-4f);
    EXPECT_NEAR(d.y, 0.8f, 1e-4f);
    const Engine::Vector2 behind = straight->GetPointDistanceAway({6.0f, 8.0f, 0.0f}, 5.0f);
    EXPECT_NEAR(behind.x, 3.0f, 1e-4f);
    EXPECT_NEAR(behind.y, 4.0f, 1e-4f);
}

TEST_F(LaneTest, AnEntranceCircleAtTheLanesOriginIsReported) {
    Engine::Log::Capture cap;
    Path* lane = StraightLane("West", {-12.0f, 0.0f}, {0.0f, 0.0f});
    Engine::GameObject* bad = Child(&lane->gameObject(), "AtOrigin", {0.0f, 0.0f, 0.0f});
    bad->AddComponent<Engine::CircleCollider2D>()->SetIsTrigger(true);
    Step();
    EXPECT_TRUE(GameTesting::HasLine(cap, Engine::LogLevel::Error,
                                     "Lane Check : AtOrigin May pose a Spawn Error. Please Check it."));
    EXPECT_FALSE(cap.Contains("Lane Check : WestCheck"));
    EXPECT_EQ(lane->LaneCheck().size(), 2u);
    // The lane still works.
    EXPECT_NE(lane->CreateCar(), nullptr);
}

TEST_F(LaneTest, ASplineCarFollowsItsCurveThenCoastsOffTheMap) {
    CarTemplate->root["components"][0]["drag"] = 0; // coast freely once the route ends
    Path* lane = SplineLane("Curve", {{-12.0f, 0.0f, 0.0f}, {-2.0f, 0.0f, 0.0f}, {0.0f, 2.0f, 0.0f}, {0.0f, 8.0f, 0.0f}});
    Zone("EdgeNorth", "RoadEnd", {0.0f, 9.0f}, {3.0f, 0.2f});
    Step();
    Cars* car = Spawn(lane);
    car->CrossedRoadEnd = true; // already on the map
    ASSERT_TRUE(StepUntil([&] { return !car->enabled(); }, 10.0f));
    EXPECT_GE(car->SplinePercent(), Cars::RouteEndPercent);
    EXPECT_NEAR(X(car), 0.0f, 0.35f);
    EXPECT_NEAR(car->transform().rotationZ(), 90.0f, 5.0f);
    const Engine::Vector2 coasting = car->Body()->velocity();
    EXPECT_GT(coasting.y, 2.5f);
    Step(5);
    EXPECT_NEAR(car->Body()->velocity().y, coasting.y, 1e-3f);
    // The zones still see it and the map edge takes it back.
    ASSERT_TRUE(StepUntil([&] { return !Engine::Pool::IsSpawned(&car->gameObject()); }, 3.0f));
}

TEST_F(LaneTest, CarsQueueBehindEachOtherOnASplineLaneToo) {
    Path* lane = SplineLane("Straight", {{-12.0f, 0.0f, 0.0f}, {12.0f, 0.0f, 0.0f}});
    Light = MakeLight("Light", {0.0f, 0.0f});
    Step();
    std::vector<Cars*> cars;
    for (int i = 0; i < 3; ++i) {
        cars.push_back(Spawn(lane));
        Seconds(0.5f);
    }
    ASSERT_TRUE(StepUntil([&] {
        for (const Cars* car : cars)
            if (car->SpeedMul != 0.0f) return false;
        return true;
    }));
    EXPECT_EQ(Manager->GetAccidentCount(), 0);
    for (size_t i = 1; i < cars.size(); ++i) {
        const float gap = cars[i - 1]->CarBack().x - cars[i]->CarFront().x;
        EXPECT_GT(gap, 0.2f);
        EXPECT_LE(gap, 1.0f);
    }
}

class VipPromotionTest : public LaneTest {
protected:
    // Level `level` of a long build, with the promotion beside the manager
    // and car templates that may (or may not) become the VIP.
    void Level(int level, bool templateMayBeVip, bool chaos = false) {
        TearDown();
        SetUp();
        Rt->sceneManager().SetBuildList(BuildWithLevels(25));
        EnterLevel(level);
        CarTemplate->root["components"][3]["CanBeVIP"] = templateMayBeVip;
        Sound = MakeSound();
        Manager = MakeManager(1000, [this](Korvane::GameManager& m) {
            auto spawn = std::make_shared<Korvane::CarsSpawnData>();
            spawn->Main = Engine::AssetRef<Engine::Prefab>(CarTemplate);
            m.levelData->SpawnData = Engine::AssetRef<Korvane::CarsSpawnData>(spawn);
            m.gameObject().AddComponent<Korvane::RandomiseCarType>();
        });
        if (chaos) Manager->ActivateChaosMode();
        Step();
        Lane = StraightLane("West", {-12.0f, 0.0f}, {0.0f, 0.0f});
    }
    // How many of `n` cars made on the lane came out as the VIP.
    // A promoted car also has its anger switched off.
    int Vips(int n, bool promoted = true) {
        int vips = 0;
        for (int i = 0; i < n; ++i) {
            Cars* car = Lane->CreateCar();
            if (car->CurrentCarStatus() == CarStatus::VIP) {
                ++vips;
                EXPECT_EQ(car->NoAngry, promoted);
            }
            Manager->DestroyCar(car);
        }
        return vips;
    }
    Path* Lane = nullptr;
};

TEST_F(VipPromotionTest, PromotionNeedsLevelTwentyAndAnEligibleTemplate) {
    Level(5, true);
    EXPECT_EQ(Vips(100), 0);
    Level(20, false);
    EXPECT_EQ(Vips(100), 0);

    // From level 20 on, about one in nine eligible cars; the first car of
    // level 20 always.
    Level(20, true);
    EXPECT_TRUE(Manager->GetComponent<Korvane::RandomiseCarType>()->FirstVIPPending());
    Cars* first = Lane->CreateCar();
    EXPECT_EQ(first->CurrentCarStatus(), CarStatus::VIP);
    EXPECT_FALSE(Manager->GetComponent<Korvane::RandomiseCarType>()->FirstVIPPending());
    Manager->DestroyCar(first);
    const int vips = Vips(900);
    EXPECT_GT(vips, 70);
    EXPECT_LT(vips, 130);

    Level(21, true);
    EXPECT_FALSE(Manager->GetComponent<Korvane::RandomiseCarType>()->FirstVIPPending());
    EXPECT_GT(Vips(100), 0);
}

TEST_F(VipPromotionTest, InTheChaosVariantEveryCountingCarIsAVip) {
    Level(3, false, /*chaos=*/true);
    EXPECT_EQ(Vips(20, /*promoted=*/false), 20);
    EXPECT_FALSE(Sound->Played("OnPoliceCarMove")) << "no siren in the chaos variant";
}

} // namespace

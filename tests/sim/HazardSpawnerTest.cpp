// The hazard spawner's timetable: who it drives, in which order, with which
// pauses, and what it does without vehicles.

#include <gtest/gtest.h>

#include "engine/core/TypeRegistry.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/serialize/Reflector.h"
#include "game/hazards/ControlExtraVehicleSpawn.h"
#include "game/hazards/StraightMovingVehicles.h"
#include "game/hazards/TrainSystem.h"
#include "tests/sim/HazardTestSupport.h"

using namespace HazardTest;
using Korvane::ControlExtraVehicleSpawn;
using Korvane::IVehicleMove;

namespace {

// A vehicle that only notes when it was started; busy until told otherwise.
class NotingVehicle : public ExtraVehicle, public IVehicleMove {
public:
    // Shared by all the vehicles, so one list holds the order of starts across them, each with the
    // object's name and the game time. Being static it outlives a test, which is why SetUp clears
    // it.
    static inline std::vector<std::pair<std::string, double>> Started;
    // Copied into the busy flag at each start. When false, the vehicle is idle again as soon as
    // StartMoving returns.
    bool StayBusy = false;

    bool IsControlled() const override { return _controlled; }
    void SetIsControlled(bool value) override { _controlled = value; }
    void StartMoving(float delay) override {
        Started.emplace_back(gameObject().name(), Engine::Time::timeAsDouble());
        // The pause between starts belongs to the spawner, so it must ask for an immediate start
        // instead of handing a delay on to the vehicle.
        EXPECT_EQ(delay, 0.0f);
        _busy = StayBusy;
    }
    Engine::GameObject* GetVehicleObject() override { return &gameObject(); }
    bool Busy() const override { return _busy; }
    // Frees the vehicle only until its next start, which sets the busy flag again if StayBusy is
    // on.
    void Release() { _busy = false; }

private:
    bool _controlled = false;
    bool _busy = false;
};

class SpawnerTest : public HazardWorld {
protected:
    void SetUp() override {
        HazardWorld::SetUp();
        NotingVehicle::Started.clear();
    }
    // Builds the vehicles as children named V0, V1 and so on, and records them in noted in the
    // same order, so an index there matches the name seen in Order.
    ControlExtraVehicleSpawn* MakeSpawner(int vehicles, bool alternate, bool stayBusy = false) {
        auto* root = Engine::GameObject::Create("Spawner");
        root->SetActive(false); // woken below, as a scene wakes it, with its vehicles in place
        spawner = root->AddComponent<ControlExtraVehicleSpawn>();
        spawner->SpawnAlternate = alternate;
        // Equal ends take the chance out of the pause: cycles fall at about 0, 2, 4 s and so on.
        spawner->TimeDelayRange = {2, 2};
        for (int i = 0; i < vehicles; ++i) {
            auto* v = Child(root, "V" + std::to_string(i), {0, 0, 0})->AddComponent<NotingVehicle>();
            v->StayBusy = stayBusy;
            noted.push_back(v);
        }
        root->SetActive(true);
        return spawner;
    }
    std::vector<std::string> Order() const {
        std::vector<std::string> names;
        for (const auto& [name, time] : NotingVehicle::Started) names.push_back(name);
        return names;
    }

    ControlExtraVehicleSpawn* spawner = nullptr;
    std::vector<NotingVehicle*> noted;
};

TEST_F(SpawnerTest, AlternateModeStartsTheVehiclesStrictlyInTurnWhetherBusyOrNot) {
    MakeSpawner(3, true, /*stayBusy=*/true);
    for (auto* v : noted) EXPECT_TRUE(v->IsControlled());
    // Starts are due at 0, 2, 4, 6, 8 and 10 s, which makes two full rounds of three. Stopping at
    // 11 s keeps a second's distance from the next one at 12 s.
    Seconds(11);
    EXPECT_EQ(Order(), (std::vector<std::string>{"V0", "V1", "V2", "V0", "V1", "V2"}));
    // The first leaves when play starts; then one every pause.
    EXPECT_LT(NotingVehicle::Started[0].second, 0.05);
    // Starts can only fall on a frame, so a gap may differ from 2 s by up to one frame.
    for (size_t i = 1; i < NotingVehicle::Started.size(); ++i)
        EXPECT_NEAR(NotingVehicle::Started[i].second - NotingVehicle::Started[i - 1].second, 2.0, Frame + 1e-6);
    // Six starts over three vehicles bring the index back round to the first.
    EXPECT_EQ(spawner->NextSpawnIndex(), 0);
}

TEST_F(SpawnerTest, OtherwiseTheFirstIdleVehicleStartsAndACycleWithAllBusyIsSkipped) {
    MakeSpawner(2, false, true);
    // The checks fall at 1, 3, 5 and 7 s, midway between the cycles at 0, 2, 4 and 6 s, so a frame
    // more or less cannot change the result.
    Seconds(1);
    EXPECT_EQ(Order(), (std::vector<std::string>{"V0"}));
    Seconds(2);
    EXPECT_EQ(Order(), (std::vector<std::string>{"V0", "V1"}));
    // Both busy: the third cycle starts nobody, the fourth takes V1 once free.
    Seconds(2);
    EXPECT_EQ(Order().size(), 2u);
    // V0 stays busy, so the search for the first idle vehicle passes over it and lands on V1 at
    // the 6 s cycle.
    noted[1]->Release();
    Seconds(2);
    EXPECT_EQ(Order(), (std::vector<std::string>{"V0", "V1", "V1"}));
}

TEST_F(SpawnerTest, ASpawnerWithoutVehiclesSaysSoAndTurnsItselfOff) {
    // Has to exist before MakeSpawner, since the error is logged while the root wakes inside that
    // call, before any frame is stepped.
    Engine::Log::Capture cap;
    MakeSpawner(0, false);
    EXPECT_TRUE(cap.Contains(Engine::LogLevel::Error, "No IVehicleMove component as child. Turning the script off."));
    EXPECT_FALSE(spawner->enabled());
    // Running on shows that the message is logged once and not again on later frames.
    Seconds(5);
    EXPECT_EQ(cap.Count("No IVehicleMove"), 1);
}

TEST_F(SpawnerTest, InactiveVehiclesAreNotTakenOn) {
    auto* root = Engine::GameObject::Create("Spawner");
    root->SetActive(false);
    spawner = root->AddComponent<ControlExtraVehicleSpawn>();
    spawner->SpawnAlternate = true;
    spawner->TimeDelayRange = {1, 1};
    auto* off = Child(root, "Off", {0, 0, 0});
    off->AddComponent<NotingVehicle>();
    // Switched off by its own flag, so it stays inactive when the root wakes, while its sibling
    // becomes active along with the root.
    off->SetActive(false);
    Child(root, "On", {0, 0, 0})->AddComponent<NotingVehicle>();
    root->SetActive(true);
    ASSERT_EQ(spawner->ToControl().size(), 1u);
    EXPECT_EQ(spawner->ToControl()[0]->GetVehicleObject()->name(), "On");
}

TEST_F(SpawnerTest, CopiesOfTheFirstVehicleJoinLastAndDriveThemselves) {
    auto* root = Engine::GameObject::Create("Spawner");
    root->SetActive(false);
    spawner = root->AddComponent<ControlExtraVehicleSpawn>();
    spawner->SpawnAlternate = true;
    spawner->CreateCopy = true;
    spawner->copiesCount = 2;
    spawner->TimeDelayRange = {1, 1};
    // A position away from the origin, so the check below can tell a copy placed where the
    // original stands from one left at zero.
    auto* planeObject = Child(root, "Plane", {4, -3, 0});
    auto* plane = planeObject->AddComponent<Korvane::StraightMovingVehicles>();
    plane->Vehicle = &planeObject->transform();
    plane->StartPos = {-10, 0};
    plane->EndPos = {10, 0};
    // Longer than the 2.1 s the test waits, so the first plane is still on its way when the three
    // positions are compared.
    plane->CompleteInSeconds = 2.5f;
    root->SetActive(true);

    // Read before any frame is stepped: the list is filled as the root wakes, and the planes have
    // not yet moved from their starting places.
    const auto& vehicles = spawner->ToControl();
    ASSERT_EQ(vehicles.size(), 3u);
    EXPECT_EQ(vehicles[0].Get(), plane);
    for (size_t i = 1; i < 3; ++i) {
        Engine::GameObject* copy = vehicles[i]->GetVehicleObject();
        EXPECT_NE(copy, planeObject);
        EXPECT_EQ(copy->transform().parent(), &root->transform());
        EXPECT_EQ(copy->transform().localPosition(), Engine::Vector3(4, -3, 0));
        EXPECT_TRUE(vehicles[i]->IsControlled());
        // Each copy moves itself, not the original.
        auto* copied = dynamic_cast<Korvane::StraightMovingVehicles*>(vehicles[i].Get());
        ASSERT_NE(copied, nullptr);
        // The original's Vehicle points at its own transform. A copy that kept that pointer would
        // move the original and stand still itself.
        EXPECT_EQ(copied->Vehicle.Get(), &copy->transform());
    }
    // In turn: the original at 0 s, the copies at 1 s and 2 s; at 2.1 s the
    // three planes are spread along the line.
    Seconds(2.1f);
    const float x0 = planeObject->transform().localPosition().x;
    const float x1 = vehicles[1]->GetVehicleObject()->transform().localPosition().x;
    const float x2 = vehicles[2]->GetVehicleObject()->transform().localPosition().x;
    EXPECT_GT(x0, x1);
    EXPECT_GT(x1, x2);
    EXPECT_GT(x2, -10.0f);
}

TEST_F(SpawnerTest, AVehicleOnTheSpawnersOwnObjectIsNotCopied) {
    // Copying the spawner's own object would copy the spawner too, which
    // would copy itself again as it woke, without end.
    auto* root = Engine::GameObject::Create("Spawner");
    root->SetActive(false);
    spawner = root->AddComponent<ControlExtraVehicleSpawn>();
    spawner->CreateCopy = true;
    spawner->copiesCount = 2;
    auto* plane = root->AddComponent<Korvane::StraightMovingVehicles>();
    plane->Vehicle = &root->transform();
    Engine::Log::Capture cap;
    root->SetActive(true);
    EXPECT_TRUE(cap.Contains(Engine::LogLevel::Error, "cannot copy a vehicle that sits on its own object"));
    // Only the copying is refused: the vehicle itself is still taken on and controlled, and no
    // child object is made.
    EXPECT_EQ(spawner->ToControl().size(), 1u);
    EXPECT_EQ(root->transform().childCount(), 0);
    EXPECT_TRUE(plane->IsControlled());
}

TEST_F(SpawnerTest, AControlledVehicleNeverBooksARunOfItsOwnNotEvenAfterARun) {
    auto* root = Engine::GameObject::Create("Spawner");
    root->SetActive(false);
    spawner = root->AddComponent<ControlExtraVehicleSpawn>();
    spawner->TimeDelayRange = {30, 30};
    auto* planeObject = Child(root, "Plane", {0, 0, 0});
    auto* plane = planeObject->AddComponent<Korvane::StraightMovingVehicles>();
    plane->Vehicle = &planeObject->transform();
    plane->StartPos = {-10, 0};
    plane->EndPos = {10, 0};
    plane->CompleteInSeconds = 2;
    // With no delay of its own, a plane that booked its own runs would set off again right after
    // each one, and the count below would climb far past 1.
    plane->TimeDelayRange = {0, 0};
    int setUps = 0;
    // Subscribed before the root wakes, so that the very first start is counted too.
    plane->OnStartMoving.Listeners.Subscribe([&setUps] { ++setUps; });
    root->SetActive(true);
    // The spawner's start at 0 s gives a run of 2 s, and its next is not due until 30 s. At 25 s
    // the plane must therefore have started once and be idle.
    Seconds(25);
    EXPECT_EQ(setUps, 1);
    EXPECT_FALSE(plane->Busy());
    // This brings the time to 35 s, past the spawner's second start at 30 s but short of the one
    // at 60 s.
    Seconds(10);
    EXPECT_EQ(setUps, 2);
}

TEST_F(SpawnerTest, ATrainStartedBeforeItsFirstFrameStillReadsBusyDuringItsRun) {
    // Two crossings under a first-idle spawner cycling every second: a run
    // takes about 2.6 s, so the second cycle must take the other train.
    auto* root = Engine::GameObject::Create("Spawner");
    root->SetActive(false);
    spawner = root->AddComponent<ControlExtraVehicleSpawn>();
    spawner->TimeDelayRange = {1, 1};
    std::vector<Korvane::TrainSystem*> trains;
    for (int i = 0; i < 2; ++i) {
        // The crossings lie 10 units apart in y, so the trains, whose colliders are 1 unit high,
        // run clear of each other.
        auto* crossing = Child(root, "Crossing" + std::to_string(i), {0, 10.0f * static_cast<float>(i), 0});
        auto* train = crossing->AddComponent<Korvane::TrainSystem>();
        auto* body = Child(crossing, "Train", {0, 0, 0});
        body->AddComponent<Engine::BoxCollider2D>()->SetSize({4, 1});
        train->Train = &body->transform();
        train->StartPoint = &Child(crossing, "Start", {-20, 0, 0})->transform();
        train->EndPoint = &Child(crossing, "End", {20, 0, 0})->transform();
        trains.push_back(train);
    }
    root->SetActive(true);
    // Covers the cycles at 0 and 1 s. The second must find the first train busy and pick the other
    // one.
    Seconds(1.5f);
    EXPECT_TRUE(trains[0]->trainMoving);
    EXPECT_TRUE(trains[1]->trainMoving);
    EXPECT_TRUE(trains[0]->Busy());
    EXPECT_EQ(sound->Count("OnTrainMove"), 2) << "the running first train was not started again";
    // At 2.5 s the cycle at 2 s has passed and the first train, started at 0 s, has not quite
    // finished its run.
    Seconds(1);
    EXPECT_EQ(sound->Count("OnTrainMove"), 2) << "both busy: the third cycle is skipped";
}

TEST_F(SpawnerTest, PauseHoldsTheTimetable) {
    MakeSpawner(1, true);
    Seconds(1);
    // Frames are still stepped below, but at scale 0 they add no game time, so the pause between
    // starts cannot run down.
    Engine::Time::SetTimeScale(0);
    Seconds(10);
    EXPECT_EQ(Order().size(), 1u);
    Engine::Time::SetTimeScale(1);
    // Together with the second before the pause this makes 2.1 s of game time, just past the 2 s
    // delay, so exactly one more start is due.
    Seconds(1.1f);
    EXPECT_EQ(Order().size(), 2u);
}

} // namespace

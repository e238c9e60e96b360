// The shipped level scenes: they validate, hold what a level needs, their
// lanes, lights and zones make a map that can be played, and no car is
// ever put where it cannot be kept safe.

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <sys/wait.h>

#include <gtest/gtest.h>

#include "game/screens/GoalPageStart.h"
#include "game/screens/GoalScreen.h"
#include "game/stamina/PowerManager.h"

#include "support/TestDataFolder.h"

#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/input/Input.h"
#include "engine/input/ScriptedInput.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/physics/CircleCollider2D.h"
#include "services/cloud/CloudGames.h"
#include "engine/platform/Paths.h"
#include "engine/platform/Prefs.h"
#include "engine/motion/Spline.h"
#include "engine/render/Camera.h"
#include "engine/serialize/Validator.h"
#include "game/traffic/Cars.h"
#include "game/hazards/ControlExtraVehicleSpawn.h"
#include "game/road/EffectsManager.h"
#include "game/level/GameManager.h"
#include "game/screens/InGameUIManager.h"
#include "game/road/LayerChanger.h"
#include "game/traffic/Path.h"
#include "game/traffic/PathGroup.h"
#include "game/traffic/RandomiseCarType.h"
#include "game/sound/SoundManager.h"
#include "game/hazards/StraightMovingVehicles.h"
#include "game/traffic/TrafficLight.h"
#include "game/hazards/TrainSystem.h"
#include "game/hazards/Tram.h"
#include "game/bot/AutoplaySession.h"
#include "game/progress/GameProgress.h"
#include "game/progress/GameSettings.h"
#include "game/traffic/ChangeStopForCar.h"

namespace {

using Engine::Vector2;
using Engine::Vector3;

constexpr float Frame = 1.0f / 60.0f;
// Level n sits at build index 4 + n, so level 1 is 5 and level 30 is 34; index 4 itself is not a
// level.
constexpr int FirstLevelBuildIndex = 4;
constexpr int Levels[] = {1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15,
                          16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30};
// Centre lines closer than this carry vehicles that can touch.
constexpr float Clearance = 1.2f;

// Gives each parameterised test a readable ending, such as Level7 for the value 7. The names must
// be unique and hold only characters the test library accepts.
std::string LevelName(const ::testing::TestParamInfo<int>& info) { return "Level" + std::to_string(info.param); }

Vector2 Flat(const Vector3& v) { return {v.x, v.y}; }

// A route or a track as points about every 0.1 units, with the distance
// along it at each point.
struct Line {
    // Both lists grow together in Add: along[i] belongs to points[i], begins at 0 and never falls.
    std::vector<Vector2> points;
    std::vector<float> along;

    // The distance has to be worked out before the point is stored, while points.back() is still
    // the previous one. Adding (0, 0) and then (3, 4) gives the distances 0 and 5.
    void Add(Vector2 p) {
        along.push_back(points.empty() ? 0.0f : along.back() + glm::length(p - points.back()));
        points.push_back(p);
    }
    // Both ends are included. At least two pieces are made, so a line of length 0.15, which would
    // give one, still has three points, and a line of no length does not divide by zero.
    static Line Between(Vector2 a, Vector2 b) {
        Line l;
        const int n = std::max(2, static_cast<int>(glm::length(b - a) / 0.1f));
        for (int i = 0; i <= n; ++i) l.Add(a + (b - a) * (static_cast<float>(i) / static_cast<float>(n)));
        return l;
    }
    // Takes 1001 samples at even steps of the spline's own parameter, not of distance, so the gaps
    // between points grow with the spline's length and may vary along it.
    static Line Of(const Engine::Spline& s) {
        Line l;
        for (int i = 0; i <= 1000; ++i) l.Add(Flat(s.GetPosition(static_cast<float>(i) / 1000.0f)));
        return l;
    }
    // Distance along the line of the point nearest to `q`, and how far away.
    float Project(Vector2 q, float* distance) const {
        // Measures to the sampled points, not to the pieces between them: a spot on the line
        // midway between two samples 0.1 apart reads as 0.05 away. On a tie the earlier point
        // wins. The line must have at least one point, as the result is read from along[best].
        size_t best = 0;
        float bestD = 1e9f;
        for (size_t i = 0; i < points.size(); ++i)
            if (const float d = glm::length(points[i] - q); d < bestD) {
                bestD = d;
                best = i;
            }
        if (distance) *distance = bestD;
        return along[best];
    }
    float MinDistance(const Line& other) const {
        float best = 1e9f;
        for (const Vector2& p : points) {
            float d = 0.0f;
            other.Project(p, &d);
            best = std::min(best, d);
        }
        return best;
    }
};

// A lane's route from its entrance, the way its cars drive it.
Line RouteOf(const Korvane::Path& lane) {
    // A spline lane follows its curve; any other lane is taken as a straight run of 40 units from
    // its own position, in the direction CorrectDirection puts into d. The 40 units must carry it
    // past the map's edge, which the lane test below checks for each lane.
    if (lane.Mode == Korvane::Path::FollowMode::Spline) return Line::Of(*lane.spline);
    Vector2 d{0, 0};
    lane.CorrectDirection(d);
    const Vector2 start = Flat(lane.transform().position());
    return Line::Between(start, start + d * 40.0f);
}

// Gives each test its own data folder, runtime and random seed, and puts the global state back
// afterwards. Tests call Load, then StartLevel when they need the level running, then Run to let
// simulated time pass.
class LevelScene : public ::testing::Test {
protected:
    void SetUp() override {
        _previousData = Engine::Paths::PersistentDataPath();
        // The folder is switched before Forget, so that the preferences it reloads come from the
        // fresh folder and not from the previous test's.
        _data = TestSupport::UseFreshDataFolder("content");
        Forget();
        // Scores reported during a test go to a function that does nothing; TearDown takes it away
        // again.
        Korvane::SavedData::GameProgress::SetLeaderboardReporter([](const std::string&, int) {});
        rt = std::make_unique<Engine::Runtime>();
        // Seeded once for a test, after the runtime exists, so a run can be repeated. Load does
        // not seed again: in a test that loads several levels, the later ones go on with the same
        // sequence.
        Engine::Random::InitState(3);
    }
    void TearDown() override {
        Engine::Input::SetSource(nullptr);
        rt.reset();
        // The time scale is global and outlives the runtime, so a value left by this test would
        // change the speed of the next.
        Engine::Time::SetTimeScale(1.0f);
        Forget();
        Korvane::SavedData::GameProgress::SetLeaderboardReporter({});
        Engine::Paths::SetPersistentDataPath(_previousData);
        // Forget has already reloaded the preferences, but with the test's folder still set; they
        // are read once more now that the old path is back.
        Engine::Prefs::Reload();
    }
    // Drops progress, settings, cloud and preference state, which is held globally and would
    // otherwise pass from one test to the next.
    static void Forget() {
        Korvane::SavedData::GameProgress::Unload();
        Korvane::SavedData::GameSettings::Unload();
        Engine::CloudGames::ResetForTests();
        Engine::Prefs::Reload();
    }

    // Loads a level by its build index: awake, first frames not yet run.
    Korvane::GameManager* Load(int level) {
        const int index = FirstLevelBuildIndex + level;
        // The scene's handle is compared, not its build index, so that loading the level that is
        // already open also counts as a change. The delivery test relies on this when it loads one
        // level again and again.
        const int before = Engine::SceneManager::GetActiveScene().handle();
        Engine::SceneManager::LoadScene(index);
        // LoadScene only asks for the change; it takes effect while frames run. After ten frames
        // the wait ends and the checks below report a scene that did not arrive.
        for (int i = 0; i < 10 && Engine::SceneManager::GetActiveScene().handle() == before; ++i) rt->Step(Frame);
        EXPECT_EQ(Engine::SceneManager::GetActiveScene().buildIndex(), index);
        EXPECT_EQ(Engine::SceneManager::GetActiveScene().name(), "Level" + std::to_string(level));
        return Korvane::GameManager::Instance.Get();
    }
    // The level's goal page opens with its first frame; then its start
    // button is pressed.
    void StartLevel(Korvane::GameManager& manager) {
        // A missing page ends only this helper, not the test that called it: the assertion returns
        // from here and the caller goes on with a level that was not started.
        rt->Step(Frame);
        Korvane::GoalScreen* page = Korvane::GoalPageStart::Page();
        ASSERT_NE(page, nullptr) << "the level shows no goal page";
        // Every start costs a stamina point; these runs start many levels.
        Engine::Prefs::SetInt(PowerManager::PowerKey, 5);
        // Stamina is filled both in the stored preference and in the running manager, if there is
        // one, since a manager that is already awake may hold its own count.
        if (PowerManager* power = PowerManager::Instance.Get()) power->ChangePower(power->MaxPower);
        page->StartGame();
        EXPECT_TRUE(manager.LevelActive());
    }
    void Run(float seconds) { rt->Advance(seconds, Frame); }

    // Gathers the components of the active scene, leaving out objects about to be destroyed.
    // Objects that are switched off are included, which the count of parked cars needs. The
    // pointers are good only until the next scene load.
    template <class T>
    static std::vector<T*> All() {
        std::vector<T*> out;
        for (Engine::GameObject* g : Engine::SceneManager::GetActiveScene().AllObjects())
            if (!g->IsDestroyPending())
                for (T* c : g->GetComponents<T>()) out.push_back(c);
        return out;
    }
    static Engine::GameObject* Find(const std::string& path) { return Engine::GameObject::Find(path); }
    // Two taps with no frame between them act as a double tap, which also opens the lights that
    // ignore a single one.
    static void OpenGreen(Korvane::TrafficLight& light) {
        light.OnTapDown();
        light.OnTapDown();
    }

    std::unique_ptr<Engine::Runtime> rt;

private:
    std::filesystem::path _previousData;
    std::filesystem::path _data;
};

TEST_F(LevelScene, TheAssetsValidateAndTheLevelsSitAtBuildIndicesFiveToThirtyFour) {
    const Engine::Validator::Report report = Engine::Validator::Run(Engine::Paths::AssetsPath());
    // Keeps the test from passing when the validator found no files to look at and so had no
    // problems to report.
    EXPECT_GT(report.filesChecked, 20);
    for (const std::string& problem : report.problems) ADD_FAILURE() << problem;
    for (int level : Levels)
        EXPECT_EQ(Engine::SceneManager::ScenePathByBuildIndex(FirstLevelBuildIndex + level).value_or(""),
                  "scenes/Level" + std::to_string(level) + ".scene.json");
}

// Each TEST_P below runs once for every entry in Levels, with a new fixture each time, so nothing
// done to one level reaches the next.
class EachLevel : public LevelScene, public ::testing::WithParamInterface<int> {};

TEST_P(EachLevel, HoldsWhatALevelNeeds) {
    // The capture begins before the load, so that errors logged while the scene is read and woken
    // are also found by the loop at the end.
    Engine::Log::Capture cap;
    Korvane::GameManager* manager = Load(GetParam());
    ASSERT_NE(manager, nullptr);

    const Engine::Camera* camera = Engine::Camera::main();
    ASSERT_NE(camera, nullptr);
    EXPECT_EQ(camera->gameObject().tag(), "MainCamera");
    EXPECT_NEAR(camera->orthographicSize, 10.0f, 1.0f);

    ASSERT_NE(manager->CurrentLevelData(), nullptr);
    EXPECT_GT(manager->MaxPoints, 0);
    ASSERT_TRUE(manager->CarsData);
    EXPECT_NE(manager->CarsData->Main.Get(), nullptr);
    EXPECT_NE(manager->GetComponent<Korvane::RandomiseCarType>(), nullptr);
    // Both car layers must be in the vehicle mask, and others may be; the light mask below is
    // compared as a whole and must hold just the one layer.
    for (const char* layer : {"CarCollisionLayer1", "CarCollisionLayer2"})
        EXPECT_TRUE(manager->VehicleMask.value & (1 << Engine::LayerMask::NameToLayer(layer))) << layer;
    EXPECT_EQ(manager->TrafficLightMask.value, 1 << Engine::LayerMask::NameToLayer("TrafficLight"));
    EXPECT_NE(manager->Normal_TL_Controller.Get(), nullptr);
    EXPECT_NE(manager->ColorBlind_TL_Controller.Get(), nullptr);

    const Korvane::EffectsManager* effects = Korvane::EffectsManager::Instance.Get();
    ASSERT_NE(effects, nullptr);
    EXPECT_NE(effects->PulseRed.Get(), nullptr);
    EXPECT_NE(effects->PulseGreen.Get(), nullptr);
    EXPECT_NE(Korvane::SoundManager::Instance.Get(), nullptr);

    EXPECT_GE(All<Korvane::TrafficLight>().size(), 2u);
    StartLevel(*manager);
    Run(20);
    const Korvane::InGameUIManager* hud = Korvane::InGameUIManager::Instance.Get();
    ASSERT_NE(hud, nullptr);
    // Twenty seconds in, the player must still have all ten diamonds. Ten is also the number of
    // angry drivers and accidents at which an idle level is lost, tested further down.
    EXPECT_EQ(hud->DiamondCount(), 10);
    EXPECT_FALSE(All<Korvane::Cars>().empty()) << "the lanes make cars once the level starts";
    for (const auto& entry : cap.Entries())
        EXPECT_NE(entry.level, Engine::LogLevel::Error) << entry.text;
}

TEST_P(EachLevel, EveryCountingLaneHasEntranceCirclesAFinishAndAWayOut) {
    StartLevel(*Load(GetParam()));
    // The boxes are sorted by tag: a point inside any RoadEnd box is taken as on the map, and
    // NearEnd boxes are the finish zones.
    std::vector<Engine::BoxCollider2D*> finishes, edges;
    for (auto* box : All<Engine::BoxCollider2D>()) {
        if (box->gameObject().CompareTag("NearEnd")) finishes.push_back(box);
        if (box->gameObject().CompareTag("RoadEnd")) edges.push_back(box);
    }
    ASSERT_FALSE(edges.empty());
    rt->Step(Frame); // the lanes' first frames gather their entrance circles
    for (Korvane::Path* lane : All<Korvane::Path>()) {
        const std::string name = lane->gameObject().name();
        const Line route = RouteOf(*lane);
        const auto inside = [&](const std::vector<Engine::BoxCollider2D*>& boxes, Vector2 p) {
            for (auto* b : boxes)
                if (b->OverlapPoint(p)) return true;
            return false;
        };
        // A route must begin inside the map and end outside it. This and the next check hold for
        // background lanes too.
        EXPECT_TRUE(inside(edges, route.points.front())) << name << " starts outside the map";
        EXPECT_FALSE(inside(edges, route.points.back())) << name << " ends before its cars have left the map";
        // Background lanes score nothing, so they need neither entrance circles nor a finish.
        if (!lane->CountPoint) continue;
        ASSERT_FALSE(lane->LaneCheck().empty()) << name;
        // A circle still at its parent's origin has not been given a place of its own.
        for (const auto& circle : lane->LaneCheck())
            EXPECT_NE(circle->transform().localPosition(), Vector3(0, 0, 0)) << name;
        const bool reachesFinish = std::any_of(route.points.begin(), route.points.end(),
                                               [&](Vector2 p) { return inside(finishes, p); });
        EXPECT_TRUE(reachesFinish) << name << " never reaches a finish zone";
    }
}

TEST_P(EachLevel, EveryLightStandsOnACountingRouteWithItsZoneUnderAStoppedCarsLookAhead) {
    StartLevel(*Load(GetParam()));
    // Routes are worked out once for the counting lanes, as every light is measured against all of
    // them.
    std::vector<Line> routes;
    for (Korvane::Path* lane : All<Korvane::Path>())
        if (lane->CountPoint) routes.push_back(RouteOf(*lane));
    for (Korvane::TrafficLight* light : All<Korvane::TrafficLight>()) {
        ASSERT_TRUE(light->StopPosition) << light->gameObject().name();
        const Vector2 stop = Flat(light->StopPosition->position());
        // The light's right-hand axis points the way its cars drive, so adding it to the stop
        // point moves past the light and subtracting it moves back towards the waiting car.
        const Vector2 forward = Flat(light->transform().right());
        bool onRoute = false;
        for (const Line& r : routes) {
            float d = 0;
            r.Project(stop, &d);
            onRoute = onRoute || d < 0.05f;
        }
        EXPECT_TRUE(onRoute) << light->gameObject().name() << " stops cars off every counting route";
        // The look-ahead circle of a car whose front stands at the stop point.
        const Vector2 centre = stop + forward * Korvane::Cars::ObstacleSearchCircleRadius;
        const auto* zone = light->GetComponent<Engine::BoxCollider2D>();
        ASSERT_NE(zone, nullptr);
        // The tested point lies 1.9 search radii past the stop: one radius to the circle's centre
        // and 0.9 more, just inside its far rim. The zone must reach that far for a waiting car to
        // notice it.
        EXPECT_TRUE(zone->OverlapPoint(centre + forward * (Korvane::Cars::ObstacleSearchCircleRadius * 0.9f)))
            << light->gameObject().name();
        EXPECT_FALSE(zone->OverlapPoint(stop - forward * 0.05f))
            << light->gameObject().name() << ": a stopped car would already stand in the light's zone";
        // A car of another lane passing through the zone would close the light.
        for (Korvane::Path* lane : All<Korvane::Path>()) {
            const Line route = RouteOf(*lane);
            float d = 0;
            route.Project(stop, &d);
            // A route that passes through the stop point is one this light controls, and its cars
            // are meant to enter the zone.
            if (d < 0.05f) continue;
            const auto crossing = std::find_if(route.points.begin(), route.points.end(), [&](Vector2 p) {
                // The four corners of a square 0.6 wide around the route point stand for the body
                // of a car, so a lane that only brushes the zone is caught too. For the point (2,
                // 1) one corner is (2.3, 1.3).
                for (const Vector2& side : {Vector2{0.3f, 0.3f}, Vector2{-0.3f, 0.3f}, Vector2{0.3f, -0.3f},
                                           Vector2{-0.3f, -0.3f}})
                    if (zone->OverlapPoint(p + side)) return true;
                return false;
            });
            if (crossing != route.points.end())
                ADD_FAILURE() << lane->gameObject().name() << " runs through the zone of " << light->gameObject().name()
                              << " at (" << crossing->x << ", " << crossing->y << ")";
        }
    }
}

// Works on the map's geometry alone, so the level is loaded but never started. Counting routes are
// compared with lines for background lanes, trains, trams and other hazards; wherever two come too
// close on the ground, one of the route's own lights must lie shortly before.
TEST_P(EachLevel, NoCarMeetsAHazardOrBackgroundTrafficUnlessALightLetItGo) {
    Load(GetParam());
    struct Counting {
        std::string name;
        Line route;
        std::vector<float> stops; // distances along the route of its lights' stop points
    };
    std::vector<Counting> counting;
    std::vector<std::pair<std::string, Line>> dangers;
    // Where a route runs on a bridge deck, by the layer zones it passes.
    const auto onBridgeAt = [&](const Line& route) {
        // Gives one flag for each route point, under the same index. A route starts on the ground,
        // and each layer zone it enters sets the state that then holds until another zone changes
        // it, so the points between two zones keep the last value.
        std::vector<bool> deck;
        bool onBridge = false;
        for (const Vector2& p : route.points) {
            for (Korvane::LayerChanger* z : All<Korvane::LayerChanger>())
                if (z->GetComponent<Engine::BoxCollider2D>()->OverlapPoint(p))
                    onBridge = z->roadType == Korvane::LayerChanger::RoadType::Bridge;
            deck.push_back(onBridge);
        }
        return deck;
    };
    // Filled in step with counting: entry i here belongs to lane i there.
    std::vector<std::vector<bool>> countingDeck;
    for (Korvane::Path* lane : All<Korvane::Path>()) {
        if (lane->CountPoint) {
            counting.push_back({lane->gameObject().name(), RouteOf(*lane), {}});
            countingDeck.push_back(onBridgeAt(counting.back().route));
            continue;
        }
        // Background traffic on a bridge deck meets nobody below.
        Line route = RouteOf(*lane), ground;
        bool onBridge = false;
        for (const Vector2& p : route.points) {
            for (Korvane::LayerChanger* z : All<Korvane::LayerChanger>())
                if (z->GetComponent<Engine::BoxCollider2D>()->OverlapPoint(p))
                    onBridge = z->roadType == Korvane::LayerChanger::RoadType::Bridge;
            // Each bridge cuts the background route, so a lane that goes ground, bridge, ground
            // gives two dangers with the same name. Starting from an empty line keeps the distance
            // under the bridge out of the second stretch.
            if (!onBridge) ground.Add(p);
            else if (!ground.points.empty()) {
                dangers.emplace_back(lane->gameObject().name(), ground);
                ground = Line();
            }
        }
        // Stores what is left after the last bridge; a single point is no stretch and is dropped.
        if (ground.points.size() > 1) dangers.emplace_back(lane->gameObject().name(), ground);
    }
    for (Korvane::TrainSystem* t : All<Korvane::TrainSystem>())
        dangers.emplace_back("train", Line::Between(Flat(t->StartPoint->position()), Flat(t->EndPoint->position())));
    for (Korvane::Tram* t : All<Korvane::Tram>()) dangers.emplace_back("tram", Line::Of(*t->path));
    for (Korvane::StraightMovingVehicles* v : All<Korvane::StraightMovingVehicles>()) {
        // StartPos and EndPos are relative to the vehicle's parent, so they are turned into world
        // positions before being compared with the routes. The name "plane" here covers every
        // vehicle of this kind, lorries included.
        const Engine::Transform* parent = v->Vehicle->parent();
        dangers.emplace_back("plane", Line::Between(Flat(parent->TransformPoint({v->StartPos.x, v->StartPos.y, 0})),
                                                    Flat(parent->TransformPoint({v->EndPos.x, v->EndPos.y, 0}))));
    }
    // A light belongs to a route when its stop point lies on it, within 0.05; one light can serve
    // several routes. Only its distance along the route is kept.
    for (auto& c : counting)
        for (Korvane::TrafficLight* light : All<Korvane::TrafficLight>()) {
            float d = 0;
            const float s = c.route.Project(Flat(light->StopPosition->position()), &d);
            if (d < 0.05f) c.stops.push_back(s);
        }

    // Every stretch of a counting route near a danger lies a short way past
    // one of the route's lights, so a light can keep the car out of it.
    constexpr float GuardedStretch = 8.0f;
    // Goes by index because the lane and its deck flags are in two separate lists.
    for (size_t ci = 0; ci < counting.size(); ++ci)
        for (const auto& [what, line] : dangers)
            for (size_t i = 0; i < counting[ci].route.points.size(); ++i) {
                const Counting& c = counting[ci];
                // A counting car up on a deck meets nothing on the ground.
                if (countingDeck[ci][i]) continue;
                float d = 0;
                line.Project(c.route.points[i], &d);
                if (d >= Clearance) continue;
                const float s = c.route.along[i];
                // Only a light already passed, less than 8 units back, counts. With a stop at 5, a
                // danger at 12 is guarded; one at 14 is too far on, and one at 4 comes before the
                // car has reached the light.
                const bool guarded = std::any_of(c.stops.begin(), c.stops.end(),
                                                 [&](float stop) { return s > stop && s - stop < GuardedStretch; });
                EXPECT_TRUE(guarded) << c.name << " meets the " << what << " at (" << c.route.points[i].x << ", "
                                     << c.route.points[i].y << ") with no light just before";
                // One failure for each route and danger is enough; the points after it would
                // mostly repeat it.
                if (!guarded) break;
            }
}

TEST_P(EachLevel, EveryLaneDeliversItsCarsThroughOpenLights) {
    // One counting lane (or lane group) at a time, with every light green
    // and the hazards kept off the map: its cars must arrive and leave.
    Korvane::GameManager* manager = Load(GetParam());
    ASSERT_NE(manager, nullptr);
    std::vector<std::string> units;
    // This first load only collects the names of the lanes or groups that count. Names are kept,
    // not pointers, because each round below loads the level afresh and the old objects are gone.
    for (Engine::Transform* unit : Find("Map/Lanes")->transform().children()) {
        bool counts = false;
        for (Korvane::Path* p : unit->gameObject().GetComponentsInChildren<Korvane::Path>(true))
            counts = counts || p->CountPoint;
        if (counts) units.push_back(unit->gameObject().name());
    }
    ASSERT_FALSE(units.empty());
    const int level = GetParam();
    for (const std::string& unit : units) {
        SCOPED_TRACE(unit);
        // A new load for every unit starts the score, accidents and angry drivers from nothing, so
        // the totals belong to this unit alone.
        manager = Load(level);
        // Switched off after the start, which switches the map back on, and
        // before any lane has had its first frame.
        StartLevel(*manager);
        for (Engine::Transform* other : Find("Map/Lanes")->transform().children()) {
            bool counts = false;
            for (Korvane::Path* p : other->gameObject().GetComponentsInChildren<Korvane::Path>(true))
                counts = counts || p->CountPoint;
            // Only the other counting units are switched off; background traffic keeps running.
            if (counts && other->gameObject().name() != unit) other->gameObject().SetActive(false);
        }
        if (Engine::GameObject* hazards = Find("Map/Hazards")) hazards->SetActive(false);
        Run(1);
        for (Korvane::TrafficLight* light : All<Korvane::TrafficLight>()) OpenGreen(*light);
        Run(40);
        EXPECT_GE(manager->CurrentScore(), 5);
        EXPECT_EQ(manager->GetAccidentCount(), 0);
        EXPECT_EQ(manager->AngryCount(), 0);
        int parked = 0;
        // Adds one for each car that is switched off, which is how a car waiting in the pool
        // looks.
        for (Korvane::Cars* car : All<Korvane::Cars>()) parked += car->gameObject().activeSelf() ? 0 : 1;
        EXPECT_GT(parked, 0) << "cars that left the map went back to the pool";
    }
}

TEST_P(EachLevel, EveryLightCanBeSeenAndReachedOnTallAndShortPhones) {
    Load(GetParam());
    const Engine::Camera* camera = Engine::Camera::main();
    ASSERT_NE(camera, nullptr);
    // Two of these screens have the same 9:16 shape at different sizes; the third is taller at
    // 9:20, which changes what part of the map the camera shows.
    for (const auto& [width, height] : {std::pair{1080, 1920}, std::pair{1080, 2400}, std::pair{720, 1280}}) {
        Engine::Screen::SetSize(width, height);
        for (Korvane::TrafficLight* light : All<Korvane::TrafficLight>()) {
            // Both the base of the light and its head, the parent of the Light object, must be in
            // view.
            const Engine::Transform* head = light->Light->transform().parent();
            for (const Vector3& p : {light->transform().position(), head->position()}) {
                const Vector3 screen = camera->WorldToScreenPoint(p);
                // On a 1080x1920 screen this allows x from 32.4 to 1047.6 and y from 38.4 to
                // 1689.6, with y counted from the bottom.
                EXPECT_TRUE(screen.x > 0.03f * width && screen.x < 0.97f * width && screen.y > 0.02f * height &&
                            screen.y < 0.88f * height) // the HUD's row across the top
                    << light->gameObject().name() << " is off the " << width << "x" << height << " screen";
            }
        }
    }
    // The screen size is global and TearDown does not reset it, so it is put back here for the
    // tests that follow.
    Engine::Screen::SetSize(540, 960);
}

TEST_P(EachLevel, AFingerOnALightsHeadSwitchesIt) {
    Engine::Screen::SetSize(1080, 1920);
    auto input = std::make_shared<Engine::ScriptedInput>();
    // The scripted source is in place before the level loads, and TearDown removes it again.
    Engine::Input::SetSource(input);
    Korvane::GameManager* manager = Load(GetParam());
    StartLevel(*manager);
    Run(1); // taps count from half a second after the start
    for (Korvane::TrafficLight* light : All<Korvane::TrafficLight>()) {
        // The far rim of the light's head, as a hurried finger lands.
        const Engine::Transform* head = light->Light->transform().parent();
        // The direction from the light's base to its head; the two must not be at the same place,
        // or there is no direction to normalise.
        const Vector3 outward = glm::normalize(head->position() - light->transform().position());
        const Vector3 screen = Engine::Camera::main()->WorldToScreenPoint(head->position() + outward * 0.25f);
        if (light->OnlyDoubleTapMode) {
            // Such a light ignores a lone tap, and a double tap opens it for good.
            input->Tap({screen.x, screen.y});
            // Six frames let the first tap be handled, yet are short enough for the next tap to
            // make it a double.
            Run(0.1f);
            EXPECT_EQ(light->currentState, Korvane::TrafficLight::State::Red) << light->gameObject().name();
            input->Tap({screen.x, screen.y});
            Run(0.1f);
            EXPECT_EQ(light->currentState, Korvane::TrafficLight::State::Green) << light->gameObject().name();
            continue;
        }
        input->Tap({screen.x, screen.y});
        Run(0.1f);
        EXPECT_EQ(light->currentState, Korvane::TrafficLight::State::Yellow) << light->gameObject().name();
        // With the 0.1 seconds before it, this puts 0.7 seconds between the taps, so they count as
        // two single ones: the light goes to red, where a double tap would open it.
        Run(0.6f);
        input->Tap({screen.x, screen.y});
        Run(0.1f);
        EXPECT_EQ(light->currentState, Korvane::TrafficLight::State::Red) << light->gameObject().name();
    }
    Engine::Screen::SetSize(540, 960);
}

TEST_P(EachLevel, LeftAloneTheLevelFailsAtTheTenthDiamond) {
    Engine::Log::Capture cap;
    // What the level logs while it runs; the save at its end has its own
    // lines (and its own tests).
    size_t whilePlaying = 0;
    Korvane::Bot::AutoplaySession::Options options;
    options.Level = GetParam();
    options.Seed = 4;
    options.Policy = Korvane::Bot::BotPolicy::Idle;
    options.TimeLimitSeconds = 240;
    Korvane::Bot::AutoplaySession session(options);
    // Runs during the session and notes how many log entries there are for as long as the level
    // has no end result. The count therefore stops at the last frame before the end, and later
    // entries are not checked.
    session.OnFrame = [&](int64_t) {
        const Korvane::GameManager* manager = Korvane::GameManager::Instance.Get();
        if (manager && !manager->LastEndGameInfo()) whilePlaying = cap.Entries().size();
    };
    const Korvane::Bot::AutoplayResult result = session.Run();
    ASSERT_TRUE(session.Error().empty()) << session.Error();
    EXPECT_EQ(result.Status, "Failure");
    // Angry drivers and accidents each cost a diamond, so any mix of the two that adds up to ten
    // ends the level.
    EXPECT_EQ(result.Angry + result.Accidents, 10);
    EXPECT_EQ(result.Delivered, 0);
    EXPECT_GE(result.SimulatedSeconds, 25.0) << "a level lost before the player could have done anything";
    // Without any entries noted, the loop below would check nothing and still pass.
    ASSERT_GT(whilePlaying, 0u);
    for (size_t i = 0; i < whilePlaying; ++i)
        EXPECT_NE(cap.Entries()[i].level, Engine::LogLevel::Error) << cap.Entries()[i].text;
}

INSTANTIATE_TEST_SUITE_P(Levels, EachLevel, ::testing::ValuesIn(Levels), LevelName);

TEST_F(LevelScene, EachKindOfHazardFirstAppearsInItsOwnLevelAndTheCitiesDiffer) {
    // The level where each thing is first met, and nothing else new there.
    struct Seen {
        bool bridge = false, doubleTap = false, train = false, tram = false, planes = false, lorries = false;
        int lights = 0;
        std::string city;
    };
    std::vector<Seen> seen;
    for (int level : Levels) {
        Korvane::GameManager* manager = Load(level);
        ASSERT_NE(manager, nullptr);
        Seen s;
        s.city = manager->CurrentLevelData()->Location;
        s.bridge = !All<Korvane::LayerChanger>().empty();
        // One such light is enough to mark the level; later ordinary lights must not clear the
        // flag.
        for (auto* l : All<Korvane::TrafficLight>()) s.doubleTap = s.doubleTap || l->OnlyDoubleTapMode;
        s.lights = static_cast<int>(All<Korvane::TrafficLight>().size());
        s.train = !All<Korvane::TrainSystem>().empty();
        s.tram = !All<Korvane::Tram>().empty();
        for (auto* v : All<Korvane::StraightMovingVehicles>()) {
            // The kind is told from names: "Airplane" anywhere in the object's name, or a vehicle
            // called exactly "Plane". Everything else that moves this way counts as a lorry, so
            // renaming these objects changes the result.
            const bool plane = v->gameObject().name().find("Airplane") != std::string::npos ||
                               v->Vehicle->gameObject().name() == "Plane";
            (plane ? s.planes : s.lorries) = true;
        }
        seen.push_back(s);
    }
    // Takes the flag to look for as a pointer to member and returns the first level that has it,
    // or 0 when none does. Entry 5 means level 6, which holds because Levels runs from 1 without
    // gaps.
    const auto first = [&](bool Seen::*what) {
        for (size_t i = 0; i < seen.size(); ++i)
            if (seen[i].*what) return static_cast<int>(i) + 1;
        return 0;
    };
    EXPECT_EQ(first(&Seen::bridge), 6);
    EXPECT_EQ(first(&Seen::doubleTap), 7);
    EXPECT_EQ(first(&Seen::train), 8);
    EXPECT_EQ(first(&Seen::tram), 13);
    EXPECT_EQ(first(&Seen::planes), 19);
    EXPECT_EQ(first(&Seen::lorries), 25);
    for (const int level : {6, 7, 8, 13, 19, 25}) {
        const Seen& s = seen[static_cast<size_t>(level - 1)];
        // The flags add up as 0 or 1 each. The sum must be exactly one, so a level that brings in
        // something new may not contain the earlier kinds either.
        const int kinds = s.bridge + s.doubleTap + s.train + s.tram + s.planes + s.lorries;
        EXPECT_EQ(kinds, 1) << "level " << level << " teaches more than one new thing";
        EXPECT_LE(s.lights, 3) << "level " << level << " teaches with little else going on";
    }
    EXPECT_EQ(seen[0].lights, 2);
    std::vector<std::string> cities;
    for (const Seen& s : seen) cities.push_back(s.city);
    // Sorting puts equal names side by side, where adjacent_find can see them. It works on a copy,
    // so seen stays in level order for the checks of the first and last city.
    std::sort(cities.begin(), cities.end());
    EXPECT_EQ(std::adjacent_find(cities.begin(), cities.end()), cities.end()) << "two levels share a city";
    EXPECT_EQ(seen[0].city, "city_lisbon");
    EXPECT_EQ(seen[29].city, "city_hong_kong");
}

// Needs no scene or fixture: the program itself builds the levels from their sources in check mode
// and reports how many files differ.
TEST(LevelSources, TheCommittedLevelFilesAreWhatTheirSourcesMake) {
    const std::string command = std::string(KORVANE_BINARY) + " level build --check 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string out;
    char buffer[4096];
    while (const size_t n = fread(buffer, 1, sizeof buffer, pipe)) out.append(buffer, n);
    const int status = pclose(pipe);
    EXPECT_EQ(WEXITSTATUS(status), 0) << out;
    // As the count is matched with the space before it, "10 differ" does not pass for zero.
    EXPECT_NE(out.find(" 0 differ"), std::string::npos) << out;
}

} // namespace

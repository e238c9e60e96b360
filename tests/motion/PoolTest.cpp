// The object pool: copies handed out, taken back and handed out again, as
// the level manager does with cars and the effects manager with pulses.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/core/TypeRegistry.h"
#include "engine/platform/Paths.h"
#include "engine/motion/Pool.h"
#include "engine/platform/Resources.h"
#include "engine/serialize/Prefab.h"
#include "engine/serialize/Reflector.h"

using namespace Engine;

namespace {

// Follows copies through the pool's cycle: Spawn hands out a parked copy of the template or makes
// a new one, Despawn switches it off and parks it, and the next Spawn of that template gets it
// back. Instance identity, ParkedCount and a component that counts its lifecycle calls show which
// of the two happened. The later tests cover what can break the cycle: delays that outlast a use,
// scenes that go away, and objects that are destroyed or were never the pool's.
constexpr float kFrame = 0.02f;

// Counts the lifecycle calls of each copy.
class PoolCounter : public Behaviour {
public:
    // Stays at 1 however often a copy is reused, while enables goes up with each use; set-up that
    // every use needs therefore belongs in OnEnable.
    int awakes = 0;
    int enables = 0;
    int disables = 0;
    int hits = 0; // state a reused copy keeps
    void Awake() override { ++awakes; }
    void OnEnable() override { ++enables; }
    void OnDisable() override { ++disables; }
    // Offers only hits to the reflector; the call counters stay out of it.
    void Reflect(Reflector& r) override { r.Field("hits", hits); }
};

} // namespace

// Stands outside the unnamed namespace, which is closed before it and opened again after. The
// Pulse prefab used below carries this component, so the type must be registered before that
// prefab is built.
ENGINE_REGISTER_TYPE(PoolCounter, "Test::PoolCounter")

namespace {

class PoolTest : public ::testing::Test {
protected:
    // The time scale is static and the delay test sets it to 0; resetting it here keeps a test
    // that stops early from leaving later ones paused.
    void TearDown() override { Time::SetTimeScale(1.0f); }

    // A template kept switched off in the scene, as level scenes keep theirs.
    GameObject* Template(const std::string& name) {
        GameObject* g = GameObject::Create(name);
        g->AddComponent<PoolCounter>();
        // Copies of a switched-off template have to be switched on by Spawn, which the first test
        // checks.
        g->SetActive(false);
        return g;
    }

    // gtest makes a new fixture for each test, so every test gets its own runtime and no objects
    // or parked copies from the one before.
    Runtime rt;
};

} // namespace

TEST_F(PoolTest, ADespawnedCopyIsHandedBackPlacedAndSwitchedOnAgain) {
    GameObject* car = Template("Car");
    GameObject* first = Pool::Spawn(*car, {1, 2, 0}, 90.0f);
    ASSERT_TRUE(first);
    EXPECT_NE(first, car);
    EXPECT_TRUE(first->activeInHierarchy()) << "copies of a switched-off template are switched on";
    EXPECT_FALSE(car->activeSelf());
    EXPECT_EQ(first->transform().position(), Vector3(1, 2, 0));
    EXPECT_FLOAT_EQ(first->transform().rotationZ(), 90.0f);
    EXPECT_TRUE(Pool::IsSpawned(first));
    // Kept across the despawn and the next spawn, which works because parking switches the copy
    // off without destroying it.
    auto* counter = first->GetComponent<PoolCounter>();
    counter->hits = 7;

    Pool::Despawn(first);
    EXPECT_FALSE(first->activeSelf());
    EXPECT_FALSE(Pool::IsSpawned(first));
    EXPECT_EQ(Pool::ParkedCount(*car), 1);
    EXPECT_EQ(counter->disables, 1);

    GameObject* again = Pool::Spawn(*car, {-3, 4, 0}, 180.0f);
    EXPECT_EQ(again, first) << "the same instance comes back";
    EXPECT_TRUE(again->activeInHierarchy());
    EXPECT_EQ(again->transform().position(), Vector3(-3, 4, 0));
    EXPECT_FLOAT_EQ(again->transform().rotationZ(), 180.0f);
    EXPECT_EQ(counter->awakes, 1) << "woken once";
    EXPECT_EQ(counter->enables, 2) << "enabled again";
    EXPECT_EQ(counter->hits, 7) << "a reused copy keeps its state; its OnEnable resets what it must";
    EXPECT_EQ(Pool::ParkedCount(*car), 0);
}

TEST_F(PoolTest, CopiesAreKeptApartPerTemplateAndNeverHandedOutTwice) {
    GameObject* car = Template("Car");
    GameObject* taxi = Template("Taxi");
    GameObject* a = Pool::Spawn(*car, {0, 0, 0}, 0);
    GameObject* b = Pool::Spawn(*car, {0, 0, 0}, 0);
    EXPECT_NE(a, b) << "both are in use";
    Pool::Despawn(a);
    Pool::Despawn(a); // twice by mistake
    EXPECT_EQ(Pool::ParkedCount(*car), 1);
    EXPECT_NE(Pool::Spawn(*taxi, {0, 0, 0}, 0), a) << "a taxi never comes from the cars";
    EXPECT_EQ(Pool::Spawn(*car, {0, 0, 0}, 0), a);
    // The one parked entry for a was used up by the spawn before, so this must build a new copy; a
    // second entry left by the double despawn would hand out a again while it is in use.
    GameObject* c = Pool::Spawn(*car, {0, 0, 0}, 0);
    EXPECT_NE(c, a) << "a copy parked twice is still handed out only once";
    EXPECT_NE(c, b);

    Pool::Despawn(b);
    Pool::Despawn(c);
    EXPECT_EQ(Pool::ParkedCount(*car), 2);
    // b was parked before c, so last in, first out gives c.
    EXPECT_EQ(Pool::Spawn(*car, {0, 0, 0}, 0), c) << "the latest parked first";
}

TEST_F(PoolTest, PrefabsAndComponentTemplatesPoolToo) {
    const auto saved = Paths::AssetsPath();
    Paths::SetAssetsPath(std::string(KORVANE_TEST_FIXTURES) + "/motion");
    // Drops loaded resources so that the prefab comes from the fixture folder; the same is done at
    // the end, before the path is put back.
    Resources::UnloadAll();
    const auto pulse = Resources::Load<Prefab>("prefabs/Pulse");
    ASSERT_TRUE(pulse);
    GameObject* p1 = Pool::Spawn(*pulse, {5, 5, 0}, 0.0f);
    ASSERT_TRUE(p1);
    EXPECT_TRUE(p1->GetComponent<PoolCounter>());
    EXPECT_TRUE(p1->transform().Find("Ring")) << "the whole tree is built";
    Pool::Despawn(p1);
    EXPECT_EQ(Pool::Spawn(*pulse, {6, 6, 0}, 0.0f), p1);
    // The only copy of the prefab is in use again, so nothing is left parked.
    EXPECT_EQ(Pool::ParkedCount(*pulse), 0);

    GameObject* car = Template("Car");
    auto* counter = car->GetComponent<PoolCounter>();
    // Given a component, Spawn copies its whole object and returns the matching component of the
    // copy.
    PoolCounter* copy = Pool::Spawn(*counter, {0, 0, 0}, 0.0f);
    ASSERT_TRUE(copy);
    EXPECT_NE(copy, counter);
    // The first copy is still in use, so this makes a second one, which is never parked; the spawn
    // at the end can therefore only find the first.
    Transform* t = Pool::Spawn(car->transform(), {0, 0, 0}, 0.0f);
    ASSERT_TRUE(t);
    Pool::Despawn(&copy->gameObject());
    EXPECT_EQ(Pool::Spawn(*counter, {1, 1, 0}, 0.0f), copy) << "a component template pools by its object";

    Resources::UnloadAll();
    Paths::SetAssetsPath(saved);
}

TEST_F(PoolTest, DelayedDespawnFollowsGameTime) {
    GameObject* pulse = Template("Pulse");
    GameObject* p = Pool::Spawn(*pulse, {0, 0, 0}, 0);
    Pool::Despawn(p, 1.0f);
    // 49 frames of 0.02 seconds make 0.98, just short of the delay; the single step after the
    // pause brings it to 1.
    rt.StepFrames(49, kFrame);
    EXPECT_TRUE(p->activeSelf());
    Time::SetTimeScale(0.0f);
    // These frames would add 2 seconds if the delay ran on real time, but at a scale of 0 they add
    // nothing.
    rt.StepFrames(100, kFrame);
    EXPECT_TRUE(p->activeSelf()) << "a paused game holds the delay";
    Time::SetTimeScale(1.0f);
    rt.Step(kFrame);
    EXPECT_FALSE(p->activeSelf());
    EXPECT_EQ(Pool::ParkedCount(*pulse), 1);

    // Two at once, each on its own clock.
    GameObject* a = Pool::Spawn(*pulse, {0, 0, 0}, 0);
    Pool::Despawn(a, 1.0f);
    rt.StepFrames(25, kFrame);
    GameObject* b = Pool::Spawn(*pulse, {0, 0, 0}, 0);
    Pool::Despawn(b, 1.0f);
    rt.StepFrames(25, kFrame);
    // a has had 50 frames, which is 1 second, and b only 25, which is 0.5; the next 25 bring b to
    // its own end.
    EXPECT_FALSE(a->activeSelf());
    EXPECT_TRUE(b->activeSelf());
    rt.StepFrames(25, kFrame);
    EXPECT_FALSE(b->activeSelf());

    Pool::Despawn(p, 0.0f); // already parked: nothing happens
    // a took the first instance p back out of the pool, so only two copies exist and both are
    // parked.
    EXPECT_EQ(Pool::ParkedCount(*pulse), 2);
}

TEST_F(PoolTest, ADelayedDespawnDoesNotTakeBackACopyHandedOutAgain) {
    GameObject* pulse = Template("Pulse");
    GameObject* p = Pool::Spawn(*pulse, {0, 0, 0}, 0);
    Pool::Despawn(p, 1.0f);
    rt.StepFrames(10, kFrame);
    Pool::Despawn(p); // taken back early...
    EXPECT_EQ(Pool::Spawn(*pulse, {0, 0, 0}, 0), p); // ...and handed out for a new use
    // 10 frames before and 60 now make 1.4 seconds, well past the 1 second at which the old delay
    // was due.
    rt.StepFrames(60, kFrame);
    EXPECT_TRUE(p->activeSelf()) << "the old delay belonged to the old use";
}

TEST_F(PoolTest, ParentsAndScenes) {
    GameObject* car = Template("Car");
    GameObject* map = GameObject::Create("Map");
    map->transform().SetPosition({10, 0, 0});
    GameObject* a = Pool::Spawn(*car, {12, 1, 0}, 0.0f, &map->transform());
    EXPECT_EQ(a->transform().parent(), &map->transform());
    // The parent stands at x 10, so the copy's local x is 2; a position taken as local would end
    // up at 22.
    EXPECT_EQ(a->transform().position(), Vector3(12, 1, 0)) << "the position is in the world";
    Pool::Despawn(a);
    EXPECT_EQ(Pool::Spawn(*car, {3, 3, 0}, 0.0f), a);
    // Spawning without a parent takes the reused copy out from under the map.
    EXPECT_EQ(a->transform().parent(), nullptr);
    EXPECT_EQ(a->transform().position(), Vector3(3, 3, 0));
    Pool::Despawn(a);

    // Parked and spawned copies go with their scene; nothing dangles.
    const Ref<GameObject> parked(a);
    GameObject* kept = Template("Kept");
    // The template has to outlive the scene change, as it is spawned from again in the new scene.
    GameObject::DontDestroyOnLoad(kept);
    rt.CreateScene("Level2");
    // The reference turns empty once its object is gone, while the plain pointer a must not be
    // used from here on.
    EXPECT_FALSE(parked);
    EXPECT_EQ(Pool::ParkedCount(*kept), 0);
    GameObject* fresh = Pool::Spawn(*kept, {0, 0, 0}, 0.0f);
    ASSERT_TRUE(fresh);
    // The template itself lives in the persistent scene, so the copy's scene does not come from
    // it.
    EXPECT_EQ(&fresh->scene(), &rt.activeScene()) << "copies are made for the active scene";
    Pool::Despawn(fresh);
    GameObject* other = GameObject::Create("Other");
    GameObject::DontDestroyOnLoad(other);
    // A parent in the persistent scene puts the copy there too. fresh is parked but belongs to
    // Level2 and would go with it, so a new copy is made.
    GameObject* under = Pool::Spawn(*kept, {0, 0, 0}, 0.0f, &other->transform());
    EXPECT_NE(under, fresh) << "a copy parked in the level is not moved into the persistent scene";
    EXPECT_EQ(&under->scene(), &rt.persistentScene());
}

TEST_F(PoolTest, ObjectsThePoolDidNotMakeAreOnlySwitchedOff) {
    GameObject* stray = GameObject::Create("Stray");
    Log::Capture cap;
    Pool::Despawn(stray);
    EXPECT_FALSE(stray->activeSelf());
    EXPECT_TRUE(cap.Contains(LogLevel::Warning, "'Stray' was not handed out by the pool"));
    // Both forms accept null; there is nothing to compare, the calls only have to return.
    Pool::Despawn(nullptr);
    Pool::Despawn(nullptr, 1.0f);

    // A parked copy that is destroyed is never handed out, neither while
    // its destruction is pending nor after.
    GameObject* car = Template("Car");
    GameObject* a = Pool::Spawn(*car, {0, 0, 0}, 0.0f);
    Pool::Despawn(a);
    Object::Destroy(a);
    // Destruction waits for the next step, so a still exists and is still parked at this point,
    // and Spawn has to pass over it.
    GameObject* b = Pool::Spawn(*car, {0, 0, 0}, 0.0f);
    EXPECT_NE(b, a);
    ASSERT_TRUE(b);
    Pool::Despawn(b);
    Object::Destroy(b);
    // Carries out the pending destructions, after which the parked count must no longer include b.
    rt.Step(kFrame);
    EXPECT_EQ(Pool::ParkedCount(*car), 0);
    GameObject* c = Pool::Spawn(*car, {0, 0, 0}, 0.0f);
    ASSERT_TRUE(c);
    EXPECT_TRUE(c->activeInHierarchy());
    EXPECT_TRUE(Pool::IsSpawned(c));
}

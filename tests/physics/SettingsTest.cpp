// The physics settings file and the components' fields in scene files.
#include <fstream>

#include <gtest/gtest.h>

#include "engine/platform/Paths.h"
#include "engine/serialize/SceneBuilder.h"
#include "physics/PhysicsTestSupport.h"

using namespace Engine;
using namespace PhysicsTest;

namespace {

// Runs the settings loader against fixture folders by moving the assets path, which is shared by
// the whole process. The path is therefore saved before a test and restored after it.
class Settings : public World {
protected:
    void SetUp() override {
        World::SetUp();
        _assets = Paths::AssetsPath();
    }
    void TearDown() override {
        // Must come before World::TearDown, whose settings reload reads from this path and would
        // otherwise pick up a fixture folder.
        Paths::SetAssetsPath(_assets);
        World::TearDown();
    }
    // Reloads the physics settings alone. The layer table stays the one World installed, so layer
    // names in a fixture are resolved against that. The folder need not exist.
    static void LoadFrom(const std::string& folder) {
        Paths::SetAssetsPath(std::string(KORVANE_TEST_FIXTURES) + "/physics/" + folder);
        Physics2D::ReloadSettings();
    }
    static Json ReadJson(const std::string& file) {
        std::ifstream in(std::string(KORVANE_TEST_FIXTURES) + "/physics/" + file);
        return Json::parse(in);
    }

private:
    std::filesystem::path _assets;
};

TEST_F(Settings, TheProjectKeepsRoadAndBridgeApartAndEverythingElseTouching) {
    // This test checks the real project assets, so World's in-memory layers are replaced too, and
    // before the physics settings that name them.
    Paths::SetAssetsPath(KORVANE_ASSETS_DIR);
    ProjectSettings::Reload();
    // Starts after the layer reload, so that only messages from the physics settings count.
    Engine::Log::Capture log;
    Physics2D::ReloadSettings();
    // The streamed text is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(log.Entries().empty()) << log.Entries().front().text;
    const int road = LayerMask::NameToLayer("CarCollisionLayer1");
    const int bridge = LayerMask::NameToLayer("CarCollisionLayer2");
    // Asserts rather than expects, because a negative number is no layer and would make the checks
    // below meaningless.
    ASSERT_GE(road, 0);
    ASSERT_GE(bridge, 0);
    // Asked both ways round, since the rule must not depend on the order of the arguments.
    EXPECT_TRUE(Physics2D::GetIgnoreLayerCollision(road, bridge));
    EXPECT_TRUE(Physics2D::GetIgnoreLayerCollision(bridge, road));
    EXPECT_FALSE(Physics2D::GetIgnoreLayerCollision(road, road));
    EXPECT_FALSE(Physics2D::GetIgnoreLayerCollision(bridge, bridge));
    for (const char* other : {"TrafficLight", "ExtraVehicle", "Zone", "Default"}) {
        const int layer = LayerMask::NameToLayer(other);
        ASSERT_GE(layer, 0) << other;
        EXPECT_FALSE(Physics2D::GetIgnoreLayerCollision(road, layer)) << other;
        EXPECT_FALSE(Physics2D::GetIgnoreLayerCollision(bridge, layer)) << other;
    }
    // The second mask holds just the bridge's bit, so a result of 0 means that bit is missing from
    // what the road collides with.
    EXPECT_EQ(Physics2D::GetLayerCollisionMask(road).value & LayerMask::GetMask({"CarCollisionLayer2"}).value, 0);
    EXPECT_TRUE(Physics2D::queriesHitTriggers());
}

TEST_F(Settings, EveryFieldOfAGoodFileIsRead) {
    LoadFrom("good");
    EXPECT_EQ(Physics2D::gravity(), (Vector2{1.5f, -3.0f}));
    EXPECT_EQ(Physics2DSettings::Current().velocityIterations(), 6);
    EXPECT_EQ(Physics2DSettings::Current().positionIterations(), 2);
    EXPECT_FALSE(Physics2D::queriesHitTriggers());
    EXPECT_TRUE(Physics2D::GetIgnoreLayerCollision(ZoneLayer, ZoneLayer)) << "a layer may ignore itself";
    EXPECT_TRUE(Physics2D::GetIgnoreLayerCollision(Hazard, LightLayer));
    EXPECT_TRUE(Physics2D::GetIgnoreLayerCollision(LightLayer, Hazard));
    // Ignoring another layer must not make a layer ignore itself.
    EXPECT_FALSE(Physics2D::GetIgnoreLayerCollision(Hazard, Hazard));

    // In-memory changes last until the next reload.
    Physics2D::IgnoreLayerCollision(Road, Road);
    EXPECT_TRUE(Physics2D::GetIgnoreLayerCollision(Road, Road));
    // The assets path still points at the "good" folder, so this reads the same file again and
    // drops the change made in memory.
    Physics2D::ReloadSettings();
    EXPECT_FALSE(Physics2D::GetIgnoreLayerCollision(Road, Road));
}

TEST_F(Settings, BrokenFieldsAreNamedAndKeepTheirDefaults) {
    // Must exist before LoadFrom, which writes the messages checked below.
    Engine::Log::Capture log;
    LoadFrom("broken");
    const std::string file = "Physics2DSettings.json";
    EXPECT_TRUE(log.Contains(LogLevel::Error, file + ": 'gravity' must be two numbers [x, y]; got [0]."));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "'velocityIterations' must be a whole number from 1 to 100; got 0."));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "'queriesHitTriggers' must be true or false; got \"yes\"."));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "ignore[1] must be two layer names; got [\"CarCollisionLayer1\"]."));
    // Bridge is only the name of the constant in these tests. The layer itself is called
    // CarCollisionLayer2, so the lookup fails.
    EXPECT_TRUE(log.Contains(LogLevel::Error, "ignore[2] names the layer 'Bridge', which the project does not define."));
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "unknown physics setting 'gravityScale' ignored."));
    // World had set gravity to zero, so this value shows that a reload starts from the defaults
    // and does not keep what was loaded before.
    EXPECT_EQ(Physics2D::gravity(), (Vector2{0, -9.81f}));
    // The file's 0 lies outside 1 to 100, so the default of 8 stays.
    EXPECT_EQ(Physics2DSettings::Current().velocityIterations(), 8);
    EXPECT_TRUE(Physics2D::queriesHitTriggers());
    EXPECT_TRUE(Physics2D::GetIgnoreLayerCollision(Road, Bridge)) << "the good pair still counts";
    EXPECT_FALSE(Physics2D::GetIgnoreLayerCollision(ZoneLayer, ZoneLayer));
}

TEST_F(Settings, AMissingOrUnreadableFileLeavesEveryLayerTouching) {
    for (const char* folder : {"notjson", "nowhere"}) {
        SCOPED_TRACE(folder);
        // A new capture for each folder, so the count of one message below covers that folder
        // alone.
        Engine::Log::Capture log;
        LoadFrom(folder);
        EXPECT_EQ(log.Entries().size(), 1u);
        // One side is made a std::string so that the text is compared and not two pointers.
        EXPECT_TRUE(log.Contains(folder == std::string("notjson") ? "not valid JSON" : "Physics settings not found"));
        // World's settings did ignore this pair, so a failed load must also clear the earlier
        // rules.
        EXPECT_FALSE(Physics2D::GetIgnoreLayerCollision(Road, Bridge));
    }
}

TEST_F(Settings, RenamedLayersAreLookedUpAgain) {
    // The project renames its layers: the names in the settings follow.
    ProjectSettings::Set({"Untagged"}, {{0, "Default"}, {20, "CarCollisionLayer1"}, {21, "CarCollisionLayer2"}});
    // No settings reload happens in between: the new layer table alone moves the rule from layers
    // 8 and 9 to 20 and 21.
    EXPECT_TRUE(Physics2D::GetIgnoreLayerCollision(20, 21));
    EXPECT_FALSE(Physics2D::GetIgnoreLayerCollision(Road, Bridge));
    // And a world already holding cars refilters them.
    Car("A", {-2, 0}, {5, 0}, Road);
    Car("B", {2, 0}, {-5, 0}, Bridge);
    // The cars' centres start 4 apart and each car is 1 long, which leaves a gap of 3. Closing at
    // 10 units a second, they meet after 0.3 seconds, or about 15 steps, so 40 leave ample room.
    // Under World's own layer names they would pass through each other.
    Steps(40);
    EXPECT_EQ(Count("A>hit:B"), 1);
}

TEST_F(Settings, SceneFilesSetTheComponentsFields) {
    SerializeContext ctx;
    std::vector<std::string> errors;
    // The context only points at the local list, which must stay alive while the scene is built.
    ctx.errors = &errors;
    ctx.file = "Junction.scene.json";
    Scene& scene = rt.CreateScene("Junction");
    // Stops the test on failure, because the lookups below use the objects they find without a
    // null check.
    ASSERT_TRUE(SceneBuilder::BuildScene(ReadJson("scenes/Junction.scene.json"), scene, ctx));
    EXPECT_TRUE(errors.empty()) << errors.front();

    GameObject* car = GameObject::Find("Car");
    auto* rb = car->GetComponent<Rigidbody2D>();
    EXPECT_EQ(rb->bodyType(), RigidbodyType2D::Dynamic);
    EXPECT_EQ(rb->mass(), 2.0f);
    EXPECT_EQ(rb->drag(), 0.5f);
    EXPECT_EQ(rb->angularDrag(), 1.0f);
    EXPECT_EQ(rb->gravityScale(), 0.0f);
    EXPECT_TRUE(rb->freezeRotation());
    EXPECT_EQ(rb->collisionDetectionMode(), CollisionDetectionMode2D::Continuous);
    EXPECT_EQ(car->GetComponent<BoxCollider2D>()->size(), (Vector2{1, 0.5f}));
    auto* nose = car->GetComponent<CircleCollider2D>();
    EXPECT_EQ(nose->radius(), 0.3f);
    EXPECT_EQ(nose->offset(), (Vector2{0.5f, 0}));
    EXPECT_TRUE(nose->isTrigger());
    EXPECT_EQ(GameObject::Find("Train")->GetComponent<Rigidbody2D>()->bodyType(), RigidbodyType2D::Kinematic);
    auto* zone = GameObject::Find("FinishZone")->GetComponent<BoxCollider2D>();
    EXPECT_TRUE(zone->isTrigger());
    EXPECT_EQ(zone->size(), (Vector2{1, 2}));

    // The scene runs: the car drives into the finish zone, which hears both
    // of its colliders arrive (the nose is a trigger too).
    car->AddComponent<Recorder>();
    // Recorders have to be in place before the steps run, or the arrival would go unheard.
    GameObject::Find("FinishZone")->AddComponent<Recorder>();
    rb->SetVelocity({10, 0});
    // That is 0.6 seconds. The drag of 0.5 slows the car, so it covers somewhat less than the 6
    // units its starting speed suggests.
    Steps(30);
    // One line for the box and one for the nose: both sit on the same object, so the two lines
    // read alike.
    EXPECT_EQ(Count("Car>enter:FinishZone"), 2);
    EXPECT_EQ(Count("FinishZone>enter:Car"), 2);

    // A copy carries the same settings.
    GameObject* copy = Instantiate(*car, Vector3{0, -5, 0}, 0.0f);
    EXPECT_EQ(copy->GetComponent<Rigidbody2D>()->mass(), 2.0f);
    EXPECT_TRUE(copy->GetComponent<CircleCollider2D>()->isTrigger());
    EXPECT_EQ(copy->GetComponent<BoxCollider2D>()->size(), (Vector2{1, 0.5f}));
    Steps(1);
    // The box and the nose, as a trigger counts as attached too.
    EXPECT_EQ(copy->GetComponent<Rigidbody2D>()->attachedColliders().size(), 2u);
}

TEST_F(Settings, BadFieldValuesInSceneFilesAreReportedByFileObjectAndField) {
    SerializeContext ctx;
    std::vector<std::string> errors;
    ctx.errors = &errors;
    ctx.file = "BadColliders.scene.json";
    Scene& scene = rt.CreateScene("Bad");
    // The result is not checked here: what matters is the list of errors and the car that is built
    // in spite of them.
    SceneBuilder::BuildScene(ReadJson("scenes/BadColliders.scene.json"), scene, ctx);
    // Looks for a part of a message, so the expected texts below may leave out its beginning or
    // end.
    const auto has = [&](const std::string& text) {
        for (const auto& e : errors)
            if (e.find(text) != std::string::npos) return true;
        return false;
    };
    EXPECT_TRUE(has("object 'Car' component 'Engine::Rigidbody2D' field 'bodyType': unknown value 'Flying'"));
    EXPECT_TRUE(has("component 'Engine::Rigidbody2D' field 'mass': must be above 0"));
    EXPECT_TRUE(has("component 'Engine::Rigidbody2D' field 'drag': must be 0 or more"));
    EXPECT_TRUE(has("component 'Engine::BoxCollider2D' field 'size': must be two numbers of 0 or more"));
    EXPECT_TRUE(has("component 'Engine::BoxCollider2D' field 'isTrigger': expected true or false"));
    EXPECT_TRUE(has("component 'Engine::CircleCollider2D' field 'radius': must be a number of 0 or more"));
    EXPECT_TRUE(has("component 'Engine::CircleCollider2D': unknown field 'centre'"));
    // One for each check above, so a repeated or additional error fails the test too.
    EXPECT_EQ(errors.size(), 7u);
    // The broken values were not taken: the car still works with defaults.
    GameObject* car = GameObject::Find("Car");
    ASSERT_NE(car, nullptr);
    EXPECT_EQ(car->GetComponent<Rigidbody2D>()->mass(), 1.0f);
    EXPECT_EQ(car->GetComponent<BoxCollider2D>()->size(), (Vector2{1, 1}));
    EXPECT_EQ(car->GetComponent<CircleCollider2D>()->radius(), 0.5f);
    Steps(1);
    // A rejected field does not cost the car its component: both colliders are still created and
    // joined to the body.
    EXPECT_EQ(car->GetComponent<Rigidbody2D>()->attachedColliders().size(), 2u);
}

} // namespace

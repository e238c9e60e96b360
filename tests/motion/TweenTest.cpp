// Tweens of colours, positions, scales and material values: timing, delay,
// game or real time, callbacks, killing, and targets that go away.
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/motion/Tween.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Graphic.h"

using namespace Engine;

namespace {

// Steps a Runtime by hand and checks the values that tweens write, the callbacks they run and the
// moment their handles turn inactive. Frames have a fixed length of 0.02 s, so durations become
// whole frame counts: 0.5 s is 25 frames and 1 s is 50. A tween is started through a static call
// on Tween, takes its options by chaining, and writes its first value only when the Runtime steps.
// The fixture gives a test one Runtime as its world; the last test builds its own, to show that
// tweens belong to the world they were started in.
constexpr float kFrame = 0.02f;

class TweenTest : public ::testing::Test {
protected:
    // The time scale is static and outlives the Runtime, so a test that froze or slowed time would
    // otherwise slow the next one.
    void TearDown() override { Time::SetTimeScale(1.0f); }
    Runtime rt;
};

// One kind of tween: how to start it towards `to` and how to read the
// animated value back, as four numbers.
struct Kind {
    const char* name;
    // Takes the target as four numbers whatever the kind animates; an entry drops the components
    // it has no use for.
    std::function<Tween(const glm::vec4& to, float duration)> start;
    // Components that the animated value lacks come back as 0, so a target must hold 0 there to
    // compare equal at the end.
    std::function<glm::vec4()> read;
};

// The tolerance is absolute and applies to each component by itself; `what` and the index tell
// which kind and which component was off.
void ExpectNear(const glm::vec4& actual, const glm::vec4& expected, float tolerance, const std::string& what) {
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(actual[i], expected[i], tolerance) << what << " [" << i << "]";
}

} // namespace

TEST_F(TweenTest, EveryKindMovesLinearlyFromItsStartAndEndsOnTheTarget) {
    auto* sprite = GameObject::Create("Car")->AddComponent<SpriteRenderer>();
    auto* graphic = GameObject::Create("Text")->AddComponent<Graphic>();
    auto* camera = GameObject::Create("Camera")->AddComponent<Camera>();
    auto material = std::make_shared<Material>();
    // Gives the tween a known start, since the start value is read from the material and not
    // passed in.
    material->SetFloat("_Size", 0.0f);
    material->SetColor("_Tint", Colors::Black);
    Transform& moving = GameObject::Create("Vehicle")->transform();
    GameObject* parent = GameObject::Create("Track");
    // Puts the parent away from the origin, so that local and world positions of the part differ
    // and a mix-up would show.
    parent->transform().SetPosition({100, 0, 0});
    Transform& local = GameObject::Create("Part")->transform();
    local.SetParent(&parent->transform(), false);
    Transform& icon = GameObject::Create("Icon")->transform();

    camera->backgroundColor = Colors::White;
    const auto v3 = [](const glm::vec4& v) { return Vector3(v); };
    // The lambdas hold references to the locals above, so the list must not outlive this test
    // body.
    const std::vector<Kind> kinds = {
        {"sprite colour", [&](auto to, float d) { return Tween::SpriteColor(sprite, to, d); }, [&] { return sprite->color; }},
        {"graphic colour", [&](auto to, float d) { return Tween::GraphicColor(graphic, to, d); }, [&] { return graphic->color; }},
        {"camera background", [&](auto to, float d) { return Tween::CameraColor(camera, to, d); },
         [&] { return camera->backgroundColor; }},
        {"material main colour", [&](auto to, float d) { return Tween::MaterialColor(material, to, d); },
         [&] { return material->color(); }},
        {"material named colour", [&](auto to, float d) { return Tween::MaterialColor(material, "_Tint", to, d); },
         [&] { return material->GetColor("_Tint"); }},
        {"material float", [&](auto to, float d) { return Tween::MaterialFloat(material, "_Size", to.x, d); },
         [&] { return glm::vec4(material->GetFloat("_Size"), 0, 0, 0); }},
        {"world position", [&](auto to, float d) { return Tween::Move(&moving, v3(to), d); },
         [&] { return glm::vec4(moving.position(), 0); }},
        {"local position", [&](auto to, float d) { return Tween::LocalMove(&local, v3(to), d); },
         [&] { return glm::vec4(local.localPosition(), 0); }},
        {"local scale", [&](auto to, float d) { return Tween::LocalScale(&icon, v3(to), d); },
         [&] { return glm::vec4(icon.localScale(), 0); }},
    };
    for (const auto& kind : kinds) {
        const glm::vec4 from = kind.read();
        // The final check compares all four components exactly. A position reads back with 0 as
        // its fourth number and the float with 0 in the last three, hence the zeros here; the
        // colours fade to alpha 0 as a result.
        const glm::vec4 to = kind.name == std::string("material float") ? glm::vec4(3, 0, 0, 0) : glm::vec4(0.2f, 0.4f, 0.6f, 0.0f);
        int completed = 0;
        // The callback refers to a counter that lives for one round of the loop, so the tween has
        // to finish within that round.
        Tween t = kind.start(to, 0.5f).OnComplete([&] { ++completed; });
        EXPECT_TRUE(t.IsActive()) << kind.name;
        ExpectNear(kind.read(), from, 1e-6f, std::string(kind.name) + " before the first frame");
        // 10 frames of 0.02 s are 0.2 s, and 0.2 / 0.5 is 40 % of the way: the material float,
        // going from 0 to 3, stands at 1.2.
        rt.StepFrames(10, kFrame); // 0.2 of 0.5 s
        ExpectNear(kind.read(), from + (to - from) * 0.4f, 1e-4f, std::string(kind.name) + " at 40 %");
        // Brings the total to 24 frames, or 0.48 s, one frame short of the end.
        rt.StepFrames(14, kFrame);
        EXPECT_EQ(completed, 0) << kind.name << " still runs on frame 24";
        rt.Step(kFrame);
        EXPECT_EQ(completed, 1) << kind.name << " completes on frame 25";
        // No tolerance here: the last write must be the target itself, not an interpolation that
        // carries rounding errors.
        EXPECT_EQ(kind.read(), to) << kind.name << " ends exactly on the target";
        EXPECT_FALSE(t.IsActive());
        rt.StepFrames(5, kFrame);
        EXPECT_EQ(completed, 1) << kind.name << " completes once";
    }
    EXPECT_NEAR(local.position().x, 100.2f, 1e-4f) << "a local move is relative to the parent";
}

TEST_F(TweenTest, ADelayHoldsTheStartAndTheStartValueIsTakenWhenItEnds) {
    Transform& vehicle = GameObject::Create("Vehicle")->transform();
    int starts = 0;
    Tween t = Tween::LocalMove(&vehicle, {10, 0, 0}, 1.0f).SetDelay(0.5f).OnStart([&] { ++starts; });
    rt.StepFrames(10, kFrame);
    vehicle.SetLocalPosition({-10, 0, 0}); // moved during the delay
    // 24 frames make 0.48 s of the 0.5 s delay. A waiting tween must not write, or it would undo
    // the move to -10.
    rt.StepFrames(14, kFrame);
    EXPECT_EQ(starts, 0);
    EXPECT_FALSE(t.IsStarted());
    EXPECT_FLOAT_EQ(vehicle.localPosition().x, -10.0f);
    rt.Step(kFrame); // 0.5 s: the delay is over
    EXPECT_EQ(starts, 1);
    EXPECT_TRUE(t.IsStarted());
    // 25 frames are half of the 1 s run, so -10 + 20 * 0.5 gives 0. A start value taken at
    // creation would have been 0 and would give 5 here.
    rt.StepFrames(25, kFrame);
    EXPECT_NEAR(vehicle.localPosition().x, 0.0f, 1e-4f) << "half way from where it stood when it started";
    rt.StepFrames(25, kFrame);
    EXPECT_FLOAT_EQ(vehicle.localPosition().x, 10.0f);
    EXPECT_EQ(starts, 1);
    EXPECT_FALSE(t.IsActive());
}

TEST_F(TweenTest, RealTimeTweensRunWhileGameTimeIsFrozen) {
    auto material = std::make_shared<Material>();
    Transform& vehicle = GameObject::Create("Vehicle")->transform();
    bool realDone = false;
    // SetUpdate(true) puts the tween on real time; the one below keeps the default, game time.
    Tween::MaterialFloat(material, "_Inverted", 1.0f, 1.0f).SetUpdate(true).OnComplete([&] { realDone = true; });
    Tween game = Tween::LocalMove(&vehicle, {5, 0, 0}, 1.0f);
    // Set after both tweens exist: the scale is applied frame by frame and not fixed when a tween
    // is made.
    Time::SetTimeScale(0.0f);
    rt.StepFrames(25, kFrame);
    EXPECT_NEAR(material->GetFloat("_Inverted"), 0.5f, 1e-4f);
    EXPECT_FLOAT_EQ(vehicle.localPosition().x, 0.0f);
    rt.StepFrames(25, kFrame);
    EXPECT_TRUE(realDone);
    EXPECT_FLOAT_EQ(material->GetFloat("_Inverted"), 1.0f);
    EXPECT_FLOAT_EQ(vehicle.localPosition().x, 0.0f) << "game time stood still for a whole real second";
    EXPECT_TRUE(game.IsActive());

    // 50 frames of 0.02 s at half speed are 0.5 s of game time. The frozen second added no
    // progress, so the move to 5 is at 2.5.
    Time::SetTimeScale(0.5f);
    rt.StepFrames(50, kFrame); // half a second of game time
    EXPECT_NEAR(vehicle.localPosition().x, 2.5f, 1e-4f);
}

TEST_F(TweenTest, ZeroDurationEndsOnTheFirstFrame) {
    auto* sprite = GameObject::Create("Car")->AddComponent<SpriteRenderer>();
    int done = 0;
    Tween::SpriteColor(sprite, Colors::Clear, 0.0f).OnComplete([&] { ++done; });
    Tween::SpriteColor(sprite, Colors::Red, -3.0f).SetDelay(-1.0f); // negatives count as 0
    // Even a tween without duration writes nothing when it is made; the first step does it.
    EXPECT_EQ(sprite->color, Colors::White);
    // Both tweens end in this one frame and run in the order they were made, so red covers the
    // clear colour.
    rt.Step(kFrame);
    EXPECT_EQ(done, 1);
    EXPECT_EQ(sprite->color, Colors::Red) << "the later tween wrote last";
}

TEST_F(TweenTest, KillStopsQuietlyOrCompletes) {
    Transform& a = GameObject::Create("A")->transform();
    Transform& b = GameObject::Create("B")->transform();
    int aDone = 0;
    int bDone = 0;
    Tween ta = Tween::LocalScale(&a, {0, 0, 0}, 1.0f).OnComplete([&] { ++aDone; });
    Tween tb = Tween::LocalScale(&b, {3, 3, 3}, 1.0f).OnComplete([&] { ++bDone; });
    // 0.2 s of 1 s: `a` shrinks from 1 to 0.8 and `b` grows from 1 to 1.4.
    rt.StepFrames(10, kFrame);
    ta.Kill();
    // With true, Kill jumps to the target and runs the completion callback before it returns; no
    // further frame is needed.
    tb.Kill(true);
    EXPECT_FALSE(ta.IsActive());
    EXPECT_EQ(aDone, 0);
    EXPECT_NEAR(a.localScale().x, 0.8f, 1e-4f) << "stays where it was";
    EXPECT_EQ(bDone, 1);
    EXPECT_EQ(b.localScale(), Vector3(3, 3, 3));
    // Runs well past the full second, so a killed tween that was still being stepped would move
    // `a` or call back again.
    rt.StepFrames(60, kFrame);
    EXPECT_NEAR(a.localScale().x, 0.8f, 1e-4f);
    EXPECT_EQ(aDone + bDone, 1);
    tb.Kill(true); // already over: nothing more
    EXPECT_EQ(bDone, 1);

    Tween empty;
    EXPECT_FALSE(empty.IsActive());
    // A default handle stands for no tween. The options can still be chained on it, and the FAIL
    // shows that the callback is dropped and not run by Kill(true).
    empty.SetDelay(1).OnComplete([] { FAIL(); }).Kill(true);

    // Every tween of one target.
    Tween::LocalScale(&a, {1, 1, 1}, 1.0f);
    // `a` now has two tweens and `b` has one, so a kill by target must take the first two and
    // leave the third.
    Tween::LocalMove(&a, {1, 1, 1}, 1.0f);
    Tween::LocalMove(&b, {1, 1, 1}, 1.0f);
    // Returns how many tweens it ended. Passing true completes them, which takes the scale of `a`
    // from 0.8 to exactly 1.
    EXPECT_EQ(Tween::KillTweensOf(&a, true), 2);
    EXPECT_EQ(a.localScale(), Vector3(1, 1, 1));
    EXPECT_EQ(Tween::ActiveCount(), 1);
    Tween::KillAll();
    EXPECT_EQ(Tween::ActiveCount(), 0);
}

TEST_F(TweenTest, ATargetThatGoesAwayEndsItsTweenWithoutCallbacks) {
    GameObject* car = GameObject::Create("Car");
    auto* sprite = car->AddComponent<SpriteRenderer>();
    auto material = std::make_shared<Material>();
    int done = 0;
    Tween onSprite = Tween::SpriteColor(sprite, Colors::Clear, 0.5f).OnComplete([&] { ++done; });
    Tween onMaterial = Tween::MaterialFloat(material, "_Size", 3.0f, 0.5f).OnComplete([&] { ++done; });
    rt.StepFrames(5, kFrame);
    Object::Destroy(car);
    // Drops the test's only reference. If the tween kept the material alive it would run to its
    // end and raise `done`.
    material.reset();
    // With the 5 frames before, 0.7 s have passed, more than the 0.5 s duration, so a surviving
    // tween would have completed by now.
    rt.StepFrames(30, kFrame);
    EXPECT_FALSE(onSprite.IsActive());
    EXPECT_FALSE(onMaterial.IsActive());
    EXPECT_EQ(done, 0);

    // Starting without a target gives an inactive handle and a warning in the log, so callers can
    // go on chaining.
    Log::Capture cap;
    EXPECT_FALSE(Tween::SpriteColor(nullptr, Colors::Red, 1.0f).IsActive());
    EXPECT_FALSE(Tween::MaterialFloat(nullptr, "_Size", 1.0f, 1.0f).IsActive());
    EXPECT_TRUE(cap.Contains(LogLevel::Warning, "without a target"));
}

TEST_F(TweenTest, TweensDieWithTheSceneOfTheirTarget) {
    Transform& onMap = GameObject::Create("Vehicle")->transform();
    GameObject* kept = GameObject::Create("Fader");
    GameObject::DontDestroyOnLoad(kept);
    auto material = std::make_shared<Material>(); // shared assets outlive scenes
    auto linkedMaterial = std::make_shared<Material>();
    GameObject* keeper = GameObject::Create("Keeper");
    GameObject::DontDestroyOnLoad(keeper);
    int done = 0;
    Tween mapTween = Tween::LocalMove(&onMap, {1, 0, 0}, 1.0f).OnComplete([&] { ++done; });
    Tween keptTween = Tween::LocalMove(&kept->transform(), {1, 0, 0}, 1.0f).OnComplete([&] { ++done; });
    // A material belongs to no scene, so its tween is tied to the scene that is active at this
    // moment.
    Tween sceneMaterial = Tween::MaterialFloat(material, "_Inverted", 1.0f, 1.0f).OnComplete([&] { ++done; });
    // The link replaces that tie: this tween lives as long as `keeper`, which survives the scene
    // change.
    Tween linked = Tween::MaterialFloat(linkedMaterial, "_Inverted", 1.0f, 1.0f).SetLink(keeper);
    rt.StepFrames(10, kFrame);

    rt.CreateScene("Level2"); // the level scene goes
    // Checked before another frame is stepped: the handle reads inactive as soon as the scene is
    // replaced.
    EXPECT_FALSE(mapTween.IsActive());
    EXPECT_FALSE(sceneMaterial.IsActive()) << "made while the level was active";
    EXPECT_TRUE(keptTween.IsActive());
    EXPECT_TRUE(linked.IsActive()) << "linked to an object that survives";
    rt.StepFrames(50, kFrame);
    // Only the kept object's tween adds to `done`. The linked one also finishes but has no
    // callback, and the two that ended with the scene stay quiet.
    EXPECT_EQ(done, 1);
    EXPECT_FLOAT_EQ(kept->transform().localPosition().x, 1.0f);
    EXPECT_NEAR(material->GetFloat("_Inverted"), 0.2f, 1e-4f) << "stopped where the scene left it";
    EXPECT_FLOAT_EQ(linkedMaterial->GetFloat("_Inverted"), 1.0f);

    // "Temp" is made in Level2 and goes when Level3 replaces it, taking the linked tween along.
    Tween linkedToGone = Tween::MaterialFloat(material, "_Inverted", 0.0f, 1.0f).SetLink(GameObject::Create("Temp"));
    rt.CreateScene("Level3");
    EXPECT_FALSE(linkedToGone.IsActive());
}

TEST_F(TweenTest, CallbacksMayChainTweensAndAFailingOneIsLogged) {
    Transform& icon = GameObject::Create("Icon")->transform();
    std::vector<std::string> order;
    Tween::LocalScale(&icon, {0, 0, 0}, 0.1f).OnComplete([&] {
        order.push_back("shrunk");
        // The chained tween starts from this 3 and not from the 0 that the first one ended on.
        icon.SetLocalScale({3, 3, 3});
        Tween::LocalScale(&icon, {1, 1, 1}, 0.1f).OnComplete([&] { order.push_back("grown"); });
    });
    Tween::LocalMove(&icon, {1, 0, 0}, 0.05f).OnStart([] { throw std::runtime_error("boom"); });
    // Set up after the tweens are made but in time for the error, because a start callback runs on
    // the first stepped frame.
    Log::Capture cap;
    // 0.1 s is 5 frames, so the shrink completes on the last of them. Were the chained tween
    // stepped in that same frame, the scale would already be below 3.
    rt.StepFrames(5, kFrame);
    EXPECT_EQ(order, std::vector<std::string>{"shrunk"});
    EXPECT_EQ(icon.localScale(), Vector3(3, 3, 3)) << "the chained tween starts on the next frame";
    rt.StepFrames(5, kFrame);
    EXPECT_EQ(order, (std::vector<std::string>{"shrunk", "grown"}));
    EXPECT_TRUE(cap.Contains(LogLevel::Error, "A tween's start callback failed: boom"));
    EXPECT_FLOAT_EQ(icon.localPosition().x, 1.0f) << "the failing callback did not stop its tween";
}

TEST_F(TweenTest, ValueTweensAndEasing) {
    // Lies outside the 1 to 0 range of the tween, so a setter that is never called cannot pass for
    // a result.
    float volume = -1.0f;
    Tween::Value(1.0f, 0.0f, 1.0f, [&](float v) { volume = v; }).SetEase(Ease::InQuad);
    rt.StepFrames(25, kFrame);
    EXPECT_NEAR(volume, 0.75f, 1e-4f) << "1 - 0.5²";
    rt.StepFrames(25, kFrame);
    EXPECT_FLOAT_EQ(volume, 0.0f);

    const Ease all[] = {Ease::Linear, Ease::InQuad,  Ease::OutQuad, Ease::InOutQuad, Ease::InCubic,
                        Ease::OutCubic, Ease::InOutCubic, Ease::InSine, Ease::OutSine, Ease::InOutSine};
    // Each curve must map 0 to 0 and 1 to 1, or an eased tween would jump at its start or miss its
    // target.
    for (const Ease e : all) {
        EXPECT_NEAR(Tween::Evaluate(e, 0.0f), 0.0f, 1e-6f);
        EXPECT_NEAR(Tween::Evaluate(e, 1.0f), 1.0f, 1e-6f);
        EXPECT_LE(Tween::Evaluate(e, 0.3f), Tween::Evaluate(e, 0.6f)) << "never runs backwards";
    }
    struct Case {
        Ease ease;
        float t;
        float expected;
    };
    // Worked values: OutQuad at 0.5 is 1 - 0.5² = 0.75, InOutQuad at 0.25 is 2 * 0.25² = 0.125,
    // and OutSine at 1/3 is the sine of 30 degrees, 0.5. The last case goes past the end and is
    // held at 1.
    const Case cases[] = {{Ease::Linear, 0.3f, 0.3f},    {Ease::InQuad, 0.5f, 0.25f},    {Ease::OutQuad, 0.5f, 0.75f},
                          {Ease::InOutQuad, 0.25f, 0.125f}, {Ease::InOutQuad, 0.5f, 0.5f}, {Ease::InCubic, 0.5f, 0.125f},
                          {Ease::OutSine, 1.0f / 3.0f, 0.5f}, {Ease::Linear, 2.0f, 1.0f}};
    for (const auto& c : cases) EXPECT_NEAR(Tween::Evaluate(c.ease, c.t), c.expected, 1e-5f);
}

TEST(TweenWorlds, EachWorldRunsItsOwnTweens) {
    auto material = std::make_shared<Material>();
    {
        Runtime first;
        Tween::MaterialFloat(material, "_Size", 1.0f, 1.0f);
        EXPECT_EQ(Tween::ActiveCount(), 1);
        // The newest Runtime becomes the current world, so the count below is its own and leaves
        // out the tween of `first`.
        Runtime second;
        EXPECT_EQ(Tween::ActiveCount(), 0);
        second.StepFrames(50, kFrame);
        EXPECT_FLOAT_EQ(material->GetFloat("_Size"), 0.0f) << "another world's frames do not move it";
    }
    // Both worlds ended with the block above; the material outlived them, but no tween may carry
    // over to a new world.
    Runtime fresh;
    EXPECT_EQ(Tween::ActiveCount(), 0);
}

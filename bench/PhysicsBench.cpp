// What the engine's physics layer costs on top of Box2D.
//
// A junction-like world of N moving box bodies (cars on the road and bridge
// layers, a quarter of them as many static trigger zones), each steering and
// making one look-ahead circle cast per fixed step, is stepped twice: through
// our layer (each body's FixedUpdate, then the fixed step's PhysicsWorld::Step:
// Rigidbody2D, BoxCollider2D, Physics2D::CircleCastAll, trigger messages to a
// behaviour), and through bare Box2D on the same bodies (b2World::Step, a
// contact listener, QueryAABB + b2TestOverlap). After the usual table it
// prints ours against bare per N with the ratio, and for reference the cost
// of a whole frame (frame loop and every subsystem) around the same step.
//
//   bench_PhysicsBench [--benchmark_filter=...]
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <box2d/box2d.h>

#include "engine/core/GameObject.h"
#include "engine/core/Layers.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/physics/Physics2D.h"
#include "engine/physics/Physics2DSettings.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody2D.h"

namespace {

constexpr float kStep = 0.02f;
constexpr float kSpeed = 3.0f;
constexpr float kLookAhead = 0.9f;   // from the centre to the circle's centre
constexpr float kLookRadius = 0.5f;
constexpr float kAreaPerBody = 6.0f; // square units of arena per car
constexpr int kRoad = 8, kBridge = 9, kZone = 12;
constexpr int kWarmUpSteps = 25;

// The same layout for both worlds: positions on a jittered grid, headings
// and layers from a fixed-seed generator.
struct Layout {
    struct Car {
        float x, y, hx, hy;
        int layer;
    };
    struct ZoneBox {
        float x, y;
    };
    float half = 0;
    std::vector<Car> cars;
    std::vector<ZoneBox> zones;

    explicit Layout(int n) {
        const float side = std::sqrt(kAreaPerBody * static_cast<float>(n));
        half = side * 0.5f;
        const int perRow = static_cast<int>(std::ceil(std::sqrt(static_cast<float>(n))));
        const float spacing = side / static_cast<float>(perRow);
        uint32_t seed = 12345;
        const auto next = [&seed] {
            seed = seed * 1664525u + 1013904223u;
            return static_cast<float>(seed >> 8) / static_cast<float>(1u << 24);
        };
        for (int i = 0; i < n; ++i) {
            const float gx = -half + spacing * (static_cast<float>(i % perRow) + 0.5f);
            const float gy = -half + spacing * (static_cast<float>(i / perRow) + 0.5f);
            const float angle = next() * 6.2831853f;
            cars.push_back({gx + (next() - 0.5f) * 0.4f, gy + (next() - 0.5f) * 0.4f, std::cos(angle), std::sin(angle),
                            i % 2 == 0 ? kRoad : kBridge});
        }
        for (int i = 0; i < std::max(1, n / 4); ++i) zones.push_back({(next() - 0.5f) * side, (next() - 0.5f) * side});
    }
};

// Turns back at the arena's edge.
void Steer(float x, float y, float half, float& hx, float& hy) {
    if ((x > half && hx > 0) || (x < -half && hx < 0)) hx = -hx;
    if ((y > half && hy > 0) || (y < -half && hy < 0)) hy = -hy;
}

void SetUpProject() {
    Engine::ProjectSettings::Set({"Untagged"}, {{0, "Default"},
                                                {kRoad, "CarCollisionLayer1"},
                                                {kBridge, "CarCollisionLayer2"},
                                                {kZone, "Zone"}});
    Engine::Physics2DSettings::Current().Load(
        nlohmann::json::parse(R"({"gravity": [0, 0], "ignore": [["CarCollisionLayer1", "CarCollisionLayer2"]]})"),
        "benchmark settings");
}

// ----- through our layer -----

class Driver : public Engine::Behaviour {
public:
    Engine::Rigidbody2D* body = nullptr;
    float hx = 1, hy = 0, half = 0;
    int mask = 0;
    int64_t* seen = nullptr;
    int64_t* zoneMessages = nullptr;

    void FixedUpdate() override {
        const Engine::Vector2 p = body->position();
        Steer(p.x, p.y, half, hx, hy);
        body->SetVelocity({hx * kSpeed, hy * kSpeed});
        const auto hits = Engine::Physics2D::CircleCastAll({p.x + hx * kLookAhead, p.y + hy * kLookAhead}, kLookRadius,
                                                           {hx, hy}, 0.0f, mask);
        *seen += static_cast<int64_t>(hits.size());
    }
    void OnTriggerEnter2D(Engine::Collider2D&) override { ++*zoneMessages; }
    void OnTriggerExit2D(Engine::Collider2D&) override { ++*zoneMessages; }
};

// `wholeFrame`: Runtime::Step (frame loop, every subsystem, one fixed step)
// instead of the fixed step's physics part alone (each body's FixedUpdate,
// then PhysicsWorld::Step).
void Ours(benchmark::State& state, bool wholeFrame) {
    SetUpProject();
    const Layout layout(static_cast<int>(state.range(0)));
    int64_t seen = 0, zoneMessages = 0;
    auto rt = std::make_unique<Engine::Runtime>();
    std::vector<Driver*> drivers;
    for (const auto& z : layout.zones) {
        auto* g = Engine::GameObject::Create("Zone");
        g->transform().SetPosition({z.x, z.y, 0});
        g->SetLayer(kZone);
        auto* box = g->AddComponent<Engine::BoxCollider2D>();
        box->SetSize({2, 2});
        box->SetIsTrigger(true);
    }
    for (const auto& c : layout.cars) {
        auto* g = Engine::GameObject::Create("Car");
        g->transform().SetPosition({c.x, c.y, 0});
        g->SetLayer(c.layer);
        auto* rb = g->AddComponent<Engine::Rigidbody2D>();
        rb->SetGravityScale(0);
        g->AddComponent<Engine::BoxCollider2D>()->SetSize({0.8f, 0.4f});
        auto* driver = g->AddComponent<Driver>();
        driver->body = rb;
        driver->hx = c.hx;
        driver->hy = c.hy;
        driver->half = layout.half;
        driver->mask = (1 << c.layer) | (1 << kZone);
        driver->seen = &seen;
        driver->zoneMessages = &zoneMessages;
        drivers.push_back(driver);
    }
    rt->StepFrames(kWarmUpSteps, kStep);
    Engine::PhysicsWorld& world = *rt->GetSubsystem<Engine::PhysicsWorld>();
    if (wholeFrame) {
        for (auto _ : state) rt->Step(kStep);
    } else {
        for (auto _ : state) {
            for (Driver* d : drivers) d->FixedUpdate();
            world.Step(kStep);
        }
    }
    state.counters["hits/step"] = static_cast<double>(seen) / static_cast<double>(state.iterations() + kWarmUpSteps);
    state.counters["zone msgs"] = static_cast<double>(zoneMessages);
}

// ----- bare Box2D -----

struct Listener final : b2ContactListener {
    int64_t begins = 0, ends = 0;
    void BeginContact(b2Contact*) override { ++begins; }
    void EndContact(b2Contact*) override { ++ends; }
};

struct OverlapQuery final : b2QueryCallback {
    const b2CircleShape* circle = nullptr;
    b2Transform at;
    uint16 mask = 0;
    std::vector<b2Fixture*>* found = nullptr;
    bool ReportFixture(b2Fixture* f) override {
        if ((f->GetFilterData().categoryBits & mask) == 0) return true;
        if (b2TestOverlap(circle, 0, f->GetShape(), 0, at, f->GetBody()->GetTransform())) found->push_back(f);
        return true;
    }
};

void Bare(benchmark::State& state) {
    const Layout layout(static_cast<int>(state.range(0)));
    b2World world(b2Vec2(0, 0));
    Listener listener;
    world.SetContactListener(&listener);
    const auto filterFor = [](int layer) {
        b2Filter f;
        f.categoryBits = static_cast<uint16>(1u << layer);
        // Road and bridge cars never touch; everything else does.
        f.maskBits = static_cast<uint16>(layer == kRoad ? ~(1u << kBridge) : layer == kBridge ? ~(1u << kRoad) : 0xFFFFu);
        return f;
    };
    for (const auto& z : layout.zones) {
        b2BodyDef def;
        def.position.Set(z.x, z.y);
        b2Body* body = world.CreateBody(&def);
        b2PolygonShape box;
        box.SetAsBox(1, 1);
        b2FixtureDef fd;
        fd.shape = &box;
        fd.isSensor = true;
        fd.filter = filterFor(kZone);
        body->CreateFixture(&fd);
    }
    struct Car {
        b2Body* body;
        float hx, hy;
        uint16 mask;
    };
    std::vector<Car> cars;
    for (const auto& c : layout.cars) {
        b2BodyDef def;
        def.type = b2_dynamicBody;
        def.position.Set(c.x, c.y);
        def.angularDamping = 0.05f;
        b2Body* body = world.CreateBody(&def);
        b2PolygonShape box;
        box.SetAsBox(0.4f, 0.2f);
        b2FixtureDef fd;
        fd.shape = &box;
        fd.density = 1;
        fd.friction = 0.4f;
        fd.filter = filterFor(c.layer);
        body->CreateFixture(&fd);
        cars.push_back({body, c.hx, c.hy, static_cast<uint16>((1u << c.layer) | (1u << kZone))});
    }
    std::vector<b2Fixture*> found;
    int64_t seen = 0;
    b2CircleShape circle;
    circle.m_radius = kLookRadius;
    const auto step = [&] {
        for (auto& c : cars) {
            const b2Vec2 p = c.body->GetPosition();
            Steer(p.x, p.y, layout.half, c.hx, c.hy);
            c.body->SetLinearVelocity({c.hx * kSpeed, c.hy * kSpeed});
            OverlapQuery query;
            query.circle = &circle;
            query.at.Set({p.x + c.hx * kLookAhead, p.y + c.hy * kLookAhead}, 0);
            query.mask = c.mask;
            found.clear();
            query.found = &found;
            b2AABB box;
            box.lowerBound = query.at.p - b2Vec2(kLookRadius, kLookRadius);
            box.upperBound = query.at.p + b2Vec2(kLookRadius, kLookRadius);
            world.QueryAABB(&query, box);
            seen += static_cast<int64_t>(found.size());
        }
        world.Step(kStep, 8, 3);
    };
    for (int i = 0; i < kWarmUpSteps; ++i) step();
    for (auto _ : state) step();
    state.counters["hits/step"] = static_cast<double>(seen) / static_cast<double>(state.iterations() + kWarmUpSteps);
    state.counters["zone msgs"] = static_cast<double>(listener.begins + listener.ends);
}

// Keeps the medians so the two ways can be set side by side.
class Collect final : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> medians; // "Ours/200" -> microseconds per step
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const auto& r : runs)
            if (r.run_type == Run::RT_Aggregate && r.aggregate_name == "median")
                medians[r.run_name.function_name + "/" + r.run_name.args] = r.GetAdjustedRealTime();
    }
};

} // namespace

int main(int argc, char** argv) {
    Engine::Log::SetConsoleEnabled(false);
    const int sizes[] = {50, 200, 1000};
    for (const int n : sizes) {
        // Fixed step counts keep both worlds on the same stretch of their
        // (identical) story.
        const int steps = n >= 1000 ? 300 : 1000;
        benchmark::RegisterBenchmark("Bare", Bare)->Arg(n)->Iterations(steps)->Repetitions(5)->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark("Ours", Ours, false)->Arg(n)->Iterations(steps)->Repetitions(5)->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark("Frame", Ours, true)->Arg(n)->Iterations(steps)->Repetitions(5)->Unit(benchmark::kMicrosecond);
    }
    benchmark::Initialize(&argc, argv);
    Collect reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    std::printf("\nOne fixed step with a look-ahead cast per body (median, microseconds):\n");
    std::printf("%8s %12s %12s %8s %14s\n", "bodies", "bare Box2D", "our layer", "ratio", "whole frame");
    for (const int n : sizes) {
        const auto bare = reporter.medians.find("Bare/" + std::to_string(n));
        const auto ours = reporter.medians.find("Ours/" + std::to_string(n));
        const auto frame = reporter.medians.find("Frame/" + std::to_string(n));
        if (bare == reporter.medians.end() || ours == reporter.medians.end()) continue;
        std::printf("%8d %12.1f %12.1f %7.2fx", n, bare->second, ours->second, ours->second / bare->second);
        if (frame != reporter.medians.end()) std::printf(" %14.1f", frame->second);
        std::printf("\n");
    }
    std::printf("(whole frame: Runtime::Step, adding the frame loop and every other subsystem to our layer)\n");
    return 0;
}

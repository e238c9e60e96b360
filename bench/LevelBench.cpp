// What a level costs to simulate headless.
//
// Busy level: the level with every kind of hazard (level 3 unless told
// otherwise) loaded and started as the goal page starts it, then made busy:
// every lane sends a car every 0.4 to 0.8 s, every light is held green (so
// the junctions fill and cars crash), every train, tram and aeroplane runs
// every 2 to 4 s, wrecks are swept away once a second and the level never
// ends. After 60 s of warm-up the benchmarks time
//   BusyLevel/Frame        one frame of 1/60 s (Runtime::Step: input, fixed
//                          steps as owed, every behaviour, routines, physics)
//   BusyLevel/FixedStep    one frame of exactly one fixed step
//   BusyLevel/PhysicsStep  our physics layer's step alone
//                          (PhysicsWorld::Step) on the same live world
//   BusyLevel/Box2DStep    Box2D's own step alone on the same bodies
//                          (each of the last two is taken between two real
//                          frames)
// and report the cars on the map.
//
// Level1Autoplay plays level 1 to its end with the smart bot (as
// `korvane autoplay --level 1` does) and reports how many times faster than
// real time the whole simulation ran, by processor time and by wall time.
//
//   bench_LevelBench [--benchmark_filter=...] [--busy-level=N] [--autoplay-level=N]
#include <chrono>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/Camera.h"
#include "game/traffic/Cars.h"
#include "game/hazards/ControlExtraVehicleSpawn.h"
#include "game/hazards/ExtraVehicle.h"
#include "game/level/GameManager.h"
#include "game/traffic/Path.h"
#include "game/traffic/PathGroup.h"
#include "game/traffic/TrafficLight.h"
#include "game/bot/AutoplaySession.h"
#include "game/bot/BusyLevel.h"
#include "game/bot/ScratchDataFolder.h"

namespace {

using Korvane::Bot::AutoplaySession;
using Korvane::Bot::BusyLevel;

int g_busyLevel = 3;
int g_autoplayLevel = 1;

void BusyLevelBench(benchmark::State& state, int mode) {
    Korvane::ScratchDataFolder scratch;
    BusyLevel level;
    std::string error;
    if (!level.Load(g_busyLevel, error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    double cars = 0;
    int64_t samples = 0;
    for (auto _ : state) {
        switch (mode) {
            case 0: level.Frame(); break;
            case 1: level.FixedStepFrame(); break;
            case 2:
                // The world moves on between two measured steps.
                state.PauseTiming();
                level.FixedStepFrame();
                state.ResumeTiming();
                level.PhysicsStep();
                break;
            default:
                state.PauseTiming();
                level.FixedStepFrame();
                state.ResumeTiming();
                level.Box2DStep();
                break;
        }
        if ((++samples & 255) == 0) cars += level.CarsOnMap();
    }
    state.counters["cars"] = samples >= 256 ? cars / static_cast<double>(samples / 256) : level.CarsOnMap();
}

void Level1Autoplay(benchmark::State& state) {
    double simulated = 0, wall = 0, cpu = 0;
    std::string status;
    for (auto _ : state) {
        // Fresh data each run, as `korvane autoplay` has: every start spends
        // stamina, and a folder shared by all runs ran out after a few.
        Korvane::ScratchDataFolder scratch;
        AutoplaySession::Options o;
        o.Level = g_autoplayLevel;
        o.Seed = 1;
        AutoplaySession session(o);
        const auto start = std::chrono::steady_clock::now();
        const std::clock_t cpuStart = std::clock();
        const auto result = session.Run();
        cpu += static_cast<double>(std::clock() - cpuStart) / CLOCKS_PER_SEC;
        wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        simulated += result.SimulatedSeconds;
        status = result.Status;
        if (result.Status == Korvane::Bot::AutoplayResult::NotRun) {
            state.SkipWithError(session.Error().c_str());
            return;
        }
    }
    state.counters["x realtime (cpu)"] = cpu > 0 ? simulated / cpu : 0;
    state.counters["x realtime (wall)"] = wall > 0 ? simulated / wall : 0;
    state.counters["simulated s"] = simulated / static_cast<double>(state.iterations());
    state.SetLabel(status);
}

} // namespace

BENCHMARK_CAPTURE(BusyLevelBench, Frame, 0)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BusyLevelBench, FixedStep, 1)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BusyLevelBench, PhysicsStep, 2)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BusyLevelBench, Box2DStep, 3)->Unit(benchmark::kMicrosecond);
BENCHMARK(Level1Autoplay)->Unit(benchmark::kMillisecond)->Iterations(5);

int main(int argc, char** argv) {
    Engine::Log::SetConsoleEnabled(false);
    std::vector<char*> args;
    for (int i = 0; i < argc; ++i) {
        if (std::strncmp(argv[i], "--busy-level=", 13) == 0) g_busyLevel = std::atoi(argv[i] + 13);
        else if (std::strncmp(argv[i], "--autoplay-level=", 17) == 0) g_autoplayLevel = std::atoi(argv[i] + 17);
        else args.push_back(argv[i]);
    }
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

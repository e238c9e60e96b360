// How the cost of a frame grows with the number of cars, at a constant
// density of cars on the road: the crowd level (game/bot/CrowdLevel) is a
// grid of copies of one level's map, as many tiles as the car count needs.
//
//   CrowdFrame/N   one frame of 1/60 s (the fixed steps it owes, every
//                  Update and LateUpdate, routines, physics) with about N
//                  cars on the grid, in processor time of this thread; the
//                  bench's light timetable and wreck sweep run between
//                  frames, untimed
//
//   CrowdRoutine/N a delayed action started on the scene's helper host and
//                  stopped again, with about N cars (and their lanes' and
//                  fades' routines) live on the grid: flat in N when routine
//                  start and stop are amortised constant time
//
// Counters: the tiles of the grid and the cars on it (averaged over the
// run), and the median and fastest of the one-second blocks of frames (ms
// per frame), which other work on the machine disturbs less than the mean. The ratio of CrowdFrame/1000 to CrowdFrame/100 is the figure to
// watch: 10 when the cost is linear in the cars.
//
//   bench_CrowdBench [--benchmark_filter=...]
#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "engine/core/Log.h"
#include "game/bot/CrowdLevel.h"
#include "game/bot/ScratchDataFolder.h"
#include "helper/Helper.h"

namespace {

using Korvane::Bot::CrowdLevel;

double ThreadSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

void CrowdFrame(benchmark::State& state) {
    Korvane::ScratchDataFolder scratch;
    CrowdLevel level;
    std::string error;
    if (!level.Load(static_cast<int>(state.range(0)), error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    double cars = 0;
    int64_t counted = 0, frames = 0;
    // One-second blocks: their median and the fastest of them are less
    // disturbed by other work on the machine than the mean.
    constexpr int BlockFrames = 60;
    std::vector<double> blocks;
    double block = 0;
    for (auto _ : state) {
        const double start = ThreadSeconds();
        level.Frame();
        const double spent = ThreadSeconds() - start;
        state.SetIterationTime(spent);
        block += spent;
        level.Tend();
        if (frames % BlockFrames == BlockFrames - 1) {
            blocks.push_back(block / BlockFrames * 1e3);
            block = 0;
        }
        if ((++frames % 120) == 1) {
            cars += level.CarsOnMap();
            ++counted;
        }
    }
    state.counters["tiles"] = level.Tiles();
    state.counters["cars"] = counted > 0 ? cars / static_cast<double>(counted) : 0;
    if (!blocks.empty()) {
        std::sort(blocks.begin(), blocks.end());
        state.counters["median_ms"] = blocks[blocks.size() / 2];
        state.counters["fastest_ms"] = blocks.front();
    }
}

void CrowdRoutine(benchmark::State& state) {
    Korvane::ScratchDataFolder scratch;
    CrowdLevel level;
    std::string error;
    if (!level.Load(static_cast<int>(state.range(0)), error, 10.0f)) {
        state.SkipWithError(error.c_str());
        return;
    }
    GameHelper::Helper* host = GameHelper::Helper::Instance();
    int64_t n = 0;
    for (auto _ : state) {
        Engine::Coroutine started = host->WaitAndDo(1000.0f, [] {});
        host->StopCoroutine(started);
        // The game moves on now and then, as it does between a lane's tries.
        if ((++n & 1023) == 0) {
            state.PauseTiming();
            level.Frame();
            level.Tend();
            state.ResumeTiming();
        }
    }
    state.counters["cars"] = level.CarsOnMap();
}

} // namespace

BENCHMARK(CrowdRoutine)->Arg(100)->Arg(1000)->Unit(benchmark::kNanosecond);
BENCHMARK(CrowdFrame)->Arg(30)->Arg(100)->Arg(300)->Arg(1000)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

int main(int argc, char** argv) {
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    Engine::Log::SetConsoleEnabled(false);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

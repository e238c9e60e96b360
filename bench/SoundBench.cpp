// What the game's sound costs.
//
//   ClipMemory       loads every clip under assets/sounds once and reports
//                    what they keep in memory together ("heldMB": decoded
//                    samples, or the compressed file of a streamed clip; the
//                    budget is 8 MB) and their length ("seconds").
//   StartClip        one PlayOneShot of an already decoded clip: a mixer
//                    channel starts on memory, no file is read.
//   FirstLoad        one load and decode of a clip from its file, for
//                    comparison (the asset cache is emptied each time).
//
// Runs on SDL's dummy audio driver unless SDL_AUDIODRIVER says otherwise.
#include <cstdlib>
#include <filesystem>
#include <memory>

#include <benchmark/benchmark.h>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioDevice.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/platform/Paths.h"
#include "engine/platform/Resources.h"

namespace {

void ClipMemory(benchmark::State& state) {
    double bytes = 0, seconds = 0;
    for (auto _ : state) {
        bytes = seconds = 0;
        for (const auto& entry : std::filesystem::directory_iterator(Engine::Paths::AssetsPath() / "sounds")) {
            std::string error;
            if (const auto clip = Engine::AudioClip::Decode(entry.path(), error)) {
                bytes += static_cast<double>(clip->heldBytes());
                seconds += clip->length();
            }
        }
    }
    state.counters["heldMB"] = bytes / (1024.0 * 1024.0);
    state.counters["seconds"] = seconds;
}
BENCHMARK(ClipMemory)->Unit(benchmark::kMillisecond)->Iterations(1);

void StartClip(benchmark::State& state) {
    Engine::Runtime rt;
    rt.CreateScene("Bench");
    auto* source = Engine::GameObject::Create("Speaker")->AddComponent<Engine::AudioSource>();
    const auto clip = Engine::Resources::Load<Engine::AudioClip>("sounds/LightRed");
    source->clip = Engine::AssetRef<Engine::AudioClip>(clip);
    for (auto _ : state) {
        source->PlayOneShot();
        state.PauseTiming();
        source->Stop(); // keep the mixer's channels free
        state.ResumeTiming();
    }
}
BENCHMARK(StartClip)->Unit(benchmark::kMicrosecond);

void FirstLoad(benchmark::State& state) {
    for (auto _ : state) {
        Engine::Resources::UnloadAll();
        benchmark::DoNotOptimize(Engine::Resources::Load<Engine::AudioClip>("sounds/LightRed"));
    }
}
BENCHMARK(FirstLoad)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    Engine::Log::SetConsoleEnabled(false);
    benchmark::Initialize(&argc, argv);
    Engine::AudioDevice::Ensure();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

// What the language files cost: loading all of them at the first lookup
// (reading and parsing every shipped file), and one lookup afterwards (a key
// normalization and a map look-up), which every label of every screen pays.
//
//   bench_LocalizationBench [--benchmark_filter=...]
#include <filesystem>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "engine/core/Log.h"
#include "engine/platform/Paths.h"
#include "engine/platform/Prefs.h"
#include "engine/platform/Resources.h"
#include "text/LocalizationManager.h"

namespace {

using Korvane::LocalizationManager;

void Quiet() {
    Engine::Log::SetConsoleEnabled(false);
    // The start-up stores the language; keep it away from the player's store.
    static const auto scratch = std::filesystem::temp_directory_path() / "korvane-bench-localization";
    Engine::Paths::SetPersistentDataPath(scratch);
}

void BM_FirstLookupLoadsEveryLanguage(benchmark::State& state) {
    Quiet();
    for (auto _ : state) {
        LocalizationManager::Unload();
        Engine::Resources::UnloadAll();
        benchmark::DoNotOptimize(LocalizationManager::GetMessage("PLAY"));
    }
    state.counters["languages"] = static_cast<double>(LocalizationManager::validLanguages.size());
}
BENCHMARK(BM_FirstLookupLoadsEveryLanguage)->Unit(benchmark::kMillisecond);

void BM_Lookup(benchmark::State& state) {
    Quiet();
    LocalizationManager::GetMessage("PLAY");
    LocalizationManager::userLanguage = "ar";
    const std::vector<std::string> keys{"PLAY", "LEVEL SELECT", "Chaos Mode Description", "TUT_6B", "city_sao_paulo",
                                        "NoSuchKey"};
    size_t i = 0;
    for (auto _ : state) benchmark::DoNotOptimize(LocalizationManager::GetMessage(keys[i++ % keys.size()]));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Lookup);

} // namespace

BENCHMARK_MAIN();

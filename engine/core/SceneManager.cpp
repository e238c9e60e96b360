/*
 * Carries a scene load from request to switch. The static functions forward to the state of the
 * current Runtime, where a request only joins a queue. EndOfFrame then moves the queued loads
 * through reading, parsing and preparing, and lets at most one ready load replace the active scene
 * per frame. The build list and the queue belong to one Runtime, while the builder, parser and
 * preparer hooks are shared by the whole process.
 */
#include "engine/core/JsonLimits.h"
#include "engine/core/SceneManager.h"

#include <algorithm>
#include <filesystem>

#include <nlohmann/json.hpp>

#include "engine/core/AssetText.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"

namespace Engine {

int SceneManager::sceneCountInBuildSettings() {
    return static_cast<int>(Runtime::Current().sceneManager().BuildList().size());
}

Scene& SceneManager::GetActiveScene() { return Runtime::Current().activeScene(); }

void SceneManager::LoadScene(int buildIndex) { Runtime::Current().sceneManager().RequestLoad(buildIndex); }

void SceneManager::LoadScene(const std::string& name) {
    const int index = BuildIndexByName(name);
    if (index < 0) {
        Log::Error("Scene '" + name + "' couldn't be loaded because it has not been added to the build settings.");
        return;
    }
    LoadScene(index);
}

std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(int buildIndex) {
    return Runtime::Current().sceneManager().RequestLoadAsync(buildIndex);
}

std::optional<std::string> SceneManager::ScenePathByBuildIndex(int buildIndex) {
    const auto& list = Runtime::Current().sceneManager().BuildList();
    if (buildIndex < 0 || buildIndex >= static_cast<int>(list.size())) return std::nullopt;
    return list[static_cast<size_t>(buildIndex)];
}

namespace {
// Cuts at the first dot, not the last: "levels/Town.v2.json" gives "Town".
std::string SceneNameOf(const std::string& path) {
    std::string name = std::filesystem::path(path).filename().string();
    if (const auto dot = name.find('.'); dot != std::string::npos) name = name.substr(0, dot);
    return name;
}
} // namespace

// The first match wins: of two files with the same bare name, the later one is found here only by
// its full path.
int SceneManager::BuildIndexByName(const std::string& name) {
    const auto& list = Runtime::Current().sceneManager().BuildList();
    for (size_t i = 0; i < list.size(); ++i)
        if (SceneNameOf(list[i]) == name || list[i] == name) return static_cast<int>(i);
    return -1;
}

Event<Scene&>& SceneManager::activeSceneChanged() { return Runtime::Current().sceneManager().activeSceneChanged; }
// A function-local static is built on first use, so a hook can be set during another file's static
// initialisation, whatever the order.
SceneManager::Builder& SceneManager::SceneBuilderHook() {
    static Builder builder;
    return builder;
}

void SceneManager::SetSceneBuilder(Builder builder) { SceneBuilderHook() = std::move(builder); }

SceneManager::Parser& SceneManager::SceneParserHook() {
    static Parser parser;
    return parser;
}

void SceneManager::SetSceneParser(Parser parser) { SceneParserHook() = std::move(parser); }

SceneManager::Preparer& SceneManager::ScenePreparerHook() {
    static Preparer preparer;
    return preparer;
}

void SceneManager::SetScenePreparer(Preparer preparer) { ScenePreparerHook() = std::move(preparer); }

Event<Scene&>& SceneManager::sceneLoaded() { return Runtime::Current().sceneManager().sceneLoaded; }

SceneManagerState::SceneManagerState() = default;
SceneManagerState::~SceneManagerState() = default;

const std::vector<std::string>& SceneManagerState::BuildList() {
    if (!_buildList) ReloadBuildList();
    return *_buildList;
}

void SceneManagerState::SetBuildList(std::vector<std::string> scenes) { _buildList = std::move(scenes); }

void SceneManagerState::ReloadBuildList() {
    // Set before reading, so that a missing or broken file leaves an empty list rather than none:
    // BuildList can dereference it and does not read the file again on each call.
    _buildList.emplace();
    std::string path;
    const auto text = AssetText::Read("scenes/build.json", &path);
    if (!text) {
        Log::Warning("No scene build list at " + path);
        return;
    }
    try {
        const auto json = JsonLimits::Parse(*text);
        for (const auto& s : json.at("scenes")) _buildList->push_back(s.get<std::string>());
    } catch (const std::exception& e) {
        Log::Error(path + ": " + e.what());
    }
}

// Checks the index here because Advance and Activate use it unchecked: with three scenes, 0 to 2
// pass. Repeated requests are not merged; each queues a load of its own.
void SceneManagerState::RequestLoad(int buildIndex) {
    if (buildIndex < 0 || buildIndex >= static_cast<int>(BuildList().size())) {
        Log::Error("Scene with build index " + std::to_string(buildIndex) +
                   " couldn't be loaded because it has not been added to the build settings.");
        return;
    }
    Pending p;
    p.buildIndex = buildIndex;
    _pending.push_back(std::move(p));
}

// The queue shares the operation with the caller, so the load goes on even if the caller drops it.
// A bad index gives null instead of an operation.
std::shared_ptr<AsyncOperation> SceneManagerState::RequestLoadAsync(int buildIndex) {
    auto op = std::make_shared<AsyncOperation>();
    if (buildIndex < 0 || buildIndex >= static_cast<int>(BuildList().size())) {
        Log::Error("Scene with build index " + std::to_string(buildIndex) +
                   " couldn't be loaded because it has not been added to the build settings.");
        return nullptr;
    }
    Pending p;
    p.buildIndex = buildIndex;
    p.op = op;
    _pending.push_back(std::move(p));
    return op;
}

namespace {

// Returns a parse error as text with a null json, because a background load runs this off the main
// thread; Advance logs it later on the thread that runs the frame.
SceneManagerState::Parsed ParseScene(const std::string& text, const std::string& rel) {
    SceneManagerState::Parsed out;
    try {
        const auto& parser = SceneManager::SceneParserHook();
        out.json = std::make_shared<nlohmann::json>(parser ? parser(text) : JsonLimits::Parse(text));
    } catch (const std::exception& e) {
        out.error = "Scene file " + rel + " is not valid JSON: " + e.what();
    }
    return out;
}

} // namespace

// Progress only rises and stops at 0.9; the final 1.0 is written by Activate. Immediate loads have
// no operation and are skipped.
void SceneManagerState::SetProgress(Pending& p, float progress) {
    if (p.op && progress > p.op->_progress) p.op->_progress = std::min(progress, 0.9f);
}

// An immediate load goes from Read to Ready in a single call and so can switch in that frame. A
// background load returns after starting its parse; the next call collects the result and begins
// preparing.
void SceneManagerState::Advance(Pending& p) {
    const std::string& rel = (*_buildList)[static_cast<size_t>(p.buildIndex)];
    if (p.stage == Stage::Read) {
        auto text = AssetText::Read(rel);
        if (!text) {
            Log::Error("Scene file could not be read: " + rel);
            p.failed = true;
            return;
        }
        if (!p.op) {
            // A load at once is built in this frame: nothing to spread.
            Parsed parsed = ParseScene(*text, rel);
            if (!parsed.json) {
                Log::Error(parsed.error);
                p.failed = true;
                return;
            }
            p.parsed = std::move(parsed.json);
            p.stage = Stage::Ready;
            return;
        }
        // Parsing a level's file takes a good part of a frame: it runs on a
        // thread of its own, on its own copy of the text.
        p.parsing = std::async(std::launch::async, [text = std::move(*text), rel] { return ParseScene(text, rel); });
        p.stage = Stage::Parsing;
        SetProgress(p, 0.1f);
        return;
    }
    if (p.stage == Stage::Parsing) {
        // The parse has the rest of the frame that read the file and all of
        // the next one; at that frame's end this thread waits for it, so that
        // a load takes the same number of frames on every machine.
        Parsed parsed = p.parsing.get();
        if (!parsed.json) {
            Log::Error(parsed.error);
            p.failed = true;
            return;
        }
        p.parsed = std::move(parsed.json);
        if (SceneManager::ScenePreparerHook()) SceneManager::ScenePreparerHook()(*p.parsed, p.steps);
        p.stage = Stage::Preparing;
        SetProgress(p, 0.3f);
    }
    // A separate test rather than an else, so the first steps run in the call that collected the
    // parse. With no steps queued, the load is ready at once.
    if (p.stage == Stage::Preparing) {
        Prepare(p);
        if (p.steps.empty()) {
            p.stage = Stage::Ready;
            SetProgress(p, 0.9f);
        }
    }
}

// Runs queued steps until the 4 ms budget is used up. The clock is read after a step, so at least
// one runs; on the 30th call the budget is ignored and the queue is drained, including steps added
// on the way.
void SceneManagerState::Prepare(Pending& p) {
    const auto start = std::chrono::steady_clock::now();
    const bool last = ++p.preparingFrames >= SceneManager::PreparationFrames;
    while (!p.steps.empty()) {
        // Taken off the queue before it runs, since the step gets the same queue and may add to
        // it.
        SceneManager::PreparationStep step = std::move(p.steps.front());
        p.steps.pop_front();
        try {
            if (step.run) step.run(p.steps);
        } catch (const std::exception& e) {
            // The build meets the same asset again and reports it there.
            Log::Warning(std::string("Preparing a scene: ") + e.what());
        }
        ++p.stepsDone;
        if (!last && std::chrono::steady_clock::now() - start >= SceneManager::PreparationBudget) break;
    }
    // Steps added while running enlarge the total: 5 done and 15 left gives 0.45, but if the next
    // step adds 20, 6 of 40 gives 0.39, and SetProgress keeps 0.45.
    const size_t total = p.stepsDone + p.steps.size();
    if (total > 0) SetProgress(p, 0.3f + 0.6f * static_cast<float>(p.stepsDone) / static_cast<float>(total));
}

void SceneManagerState::EndOfFrame() {
    if (_pending.empty()) return;
    for (size_t i = 0; i < _pending.size(); ++i) {
        Pending& p = _pending[i];
        if (p.stage != Stage::Ready && !p.failed) Advance(p);
    }
    std::erase_if(_pending, [](const Pending& p) { return p.failed; });
    // An immediate load goes before background ones; among those the oldest
    // that may activate (a held one stays at 0.9 and keeps its place).
    std::ptrdiff_t pick = -1;
    for (size_t i = 0; i < _pending.size() && pick < 0; ++i)
        if (!_pending[i].op && _pending[i].stage == Stage::Ready) pick = static_cast<std::ptrdiff_t>(i);
    for (size_t i = 0; i < _pending.size() && pick < 0; ++i)
        if (_pending[i].op && _pending[i].stage == Stage::Ready && _pending[i].op->allowSceneActivation)
            pick = static_cast<std::ptrdiff_t>(i);
    if (pick < 0) return;
    // Moved out and erased before the switch, because code run by Activate may request another
    // load, which can reallocate the queue.
    Pending ready = std::move(_pending[static_cast<size_t>(pick)]);
    _pending.erase(_pending.begin() + pick);
    Activate(ready); // one switch per frame
}

void SceneManagerState::Activate(Pending& p) {
    Runtime& rt = Runtime::Current();
    // A copy, as code run during the switch may replace the build list.
    const std::string rel = (*_buildList)[static_cast<size_t>(p.buildIndex)];
    std::string name = SceneNameOf(rel);
    if (p.parsed->is_object() && p.parsed->contains("name") && (*p.parsed)["name"].is_string())
        name = (*p.parsed)["name"].get<std::string>();
    // The old scene goes first: its OnDestroy calls run before the new
    // scene's Awake calls, and nothing of it survives but the kept objects.
    Scene& scene = rt.CreateScene(name, p.buildIndex, rel);
    if (SceneManager::SceneBuilderHook()) SceneManager::SceneBuilderHook()(*p.parsed, scene, rel);
    else Log::Error("No scene builder is installed; " + rel + " stays empty.");
    // Marked done before the change is announced, so its handlers already see a finished
    // operation; completed is raised last.
    if (p.op) {
        p.op->_progress = 1.0f;
        p.op->_isDone = true;
    }
    rt.DeliverSceneChanged(scene);
    if (p.op) p.op->completed.Invoke(*p.op);
}

} // namespace Engine

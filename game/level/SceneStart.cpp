#include "game/level/SceneStart.h"

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"

namespace Korvane {
namespace {

// Frames a scene switch may take before the start gives up on it.
constexpr int MaxLoadFrames = 30;

bool StepUntilActive(int buildIndex, const std::function<void()>& step) {
    for (int i = 0; i < MaxLoadFrames && Engine::SceneManager::GetActiveScene().buildIndex() != buildIndex; ++i) step();
    return Engine::SceneManager::GetActiveScene().buildIndex() == buildIndex;
}

} // namespace

namespace {

// The first error the scene loader logged, as the reason a scene did not
// load ("Scene file scenes/Level1.scene.json is not valid JSON: ...").
std::string Reason(const Engine::Log::Capture& capture) {
    for (const auto& e : capture.Entries())
        if (e.level == Engine::LogLevel::Error) return e.text;
    return "see the log";
}

} // namespace

bool SceneStart::Open(int buildIndex, const std::function<void()>& step, std::string& error) {
    const Engine::Log::Capture capture;
    if (buildIndex < 0 || buildIndex >= Engine::SceneManager::sceneCountInBuildSettings()) {
        error = "scene " + std::to_string(buildIndex) + " is not in the build";
        return false;
    }
    if (buildIndex != EntryBuildIndex) {
        Engine::SceneManager::LoadScene(EntryBuildIndex);
        if (!StepUntilActive(EntryBuildIndex, step)) {
            error = "the entry scene did not load: " + Reason(capture);
            return false;
        }
        // The entry scene is awake. Asked for now, the scene wanted is the
        // first to switch to at the end of the next frame, in which the
        // entry scene's objects have their first frame (and may ask for
        // their own next scene, which is dropped below).
    }
    Engine::SceneManager::LoadScene(buildIndex);
    const bool opened = StepUntilActive(buildIndex, step);
    Engine::Runtime::Current().sceneManager().DropPendingLoads();
    if (!opened) error = "scene " + std::to_string(buildIndex) + " did not load: " + Reason(capture);
    return opened;
}

} // namespace Korvane

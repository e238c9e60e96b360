#pragma once
// Scenes by build index, from the build list "scenes/build.json" under the
// assets folder (an array of scene file paths, in build order).
//
// LoadScene switches at the end of the current frame. LoadSceneAsync reads
// the scene file at the end of the frame, parses it on a thread of its own
// and then prepares the assets it names (the preparer the serialize floor
// installs), a few at a time at the end of each frame; its progress follows
// that work up to 0.9, where it stops while allowSceneActivation is false.
// The switch happens at the end of the frame in which the load is ready and
// activation allowed. A switch destroys every object of the old scene (with
// the routines they run) except those kept with DontDestroyOnLoad.

#include <chrono>
#include <deque>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/core/Event.h"

namespace Engine {

class Scene;

class AsyncOperation {
public:
    float progress() const { return _progress; }
    bool isDone() const { return _isDone; }
    bool allowSceneActivation = true;
    // Raised once, when the operation completes.
    Event<AsyncOperation&> completed;

private:
    friend class SceneManagerState;
    float _progress = 0.0f;
    bool _isDone = false;
};

class SceneManager {
public:
    static int sceneCountInBuildSettings();
    static Scene& GetActiveScene();
    static void LoadScene(int buildIndex);
    static void LoadScene(const std::string& name);
    static std::shared_ptr<AsyncOperation> LoadSceneAsync(int buildIndex);
    // Scene file path (relative to the assets folder) of a build index.
    static std::optional<std::string> ScenePathByBuildIndex(int buildIndex);
    static int BuildIndexByName(const std::string& name);

    // Turns a parsed scene file into the objects of `scene`. The core keeps
    // scenes as data and switches between them; making objects out of a
    // file is the serialize floor's job, which installs itself here.
    using Builder = std::function<void(const nlohmann::json& parsed, Scene& scene, const std::string& file)>;
    static void SetSceneBuilder(Builder builder);
    static Builder& SceneBuilderHook();

    // Turns a scene file's text into its tree; throws as JsonLimits::Parse
    // does, which is what it is when none is installed (the serialize floor
    // installs one that reads a large file back from its kept tree). May
    // run on a background load's own thread.
    using Parser = std::function<nlohmann::json(std::string_view text)>;
    static void SetSceneParser(Parser parser);
    static Parser& SceneParserHook();

    // What a background load does before the switch, so that building the
    // scene finds its assets loaded: steps run on the main thread, each
    // short, and may add further steps (an asset that names others).
    struct PreparationStep {
        std::function<void(std::deque<PreparationStep>& more)> run;
    };
    using Preparer = std::function<void(const nlohmann::json& parsed, std::deque<PreparationStep>& steps)>;
    static void SetScenePreparer(Preparer preparer);
    static Preparer& ScenePreparerHook();
    // Time a background load's preparation may take at the end of a frame
    // (at least one step runs per frame); at the end of its last frame the
    // rest runs at once, so that a load is ready after the same number of
    // frames on a slow machine as on a fast one (a faded switch's cover
    // takes longer to come in).
    static constexpr std::chrono::microseconds PreparationBudget{4000};
    static constexpr int PreparationFrames = 30;

    // Raised with the new active scene after each switch.
    static Event<Scene&>& activeSceneChanged();
    static Event<Scene&>& sceneLoaded();
};

// Per-Runtime state behind SceneManager.
class SceneManagerState {
public:
    SceneManagerState();
    ~SceneManagerState();

    const std::vector<std::string>& BuildList();
    void SetBuildList(std::vector<std::string> scenes); // tests
    void ReloadBuildList();

    void RequestLoad(int buildIndex);
    std::shared_ptr<AsyncOperation> RequestLoadAsync(int buildIndex);
    // Forgets every load requested and not switched to yet (a background
    // load's operation then never completes): a tool that opens a scene of
    // its choice after the entry scene has done its set-up drops the entry
    // scene's own hand-off this way.
    void DropPendingLoads() { _pending.clear(); }
    // Called by the frame loop at the end of each frame.
    void EndOfFrame();

    Event<Scene&> activeSceneChanged;
    Event<Scene&> sceneLoaded;

    // A scene file parsed (on a worker thread for background loads).
    struct Parsed {
        std::shared_ptr<nlohmann::json> json;
        std::string error;
    };

private:
    enum class Stage { Read, Parsing, Preparing, Ready };
    struct Pending {
        int buildIndex = 0;
        std::shared_ptr<AsyncOperation> op; // null for an immediate load
        Stage stage = Stage::Read;
        std::future<Parsed> parsing;
        std::shared_ptr<nlohmann::json> parsed;
        std::deque<SceneManager::PreparationStep> steps;
        size_t stepsDone = 0;
        int preparingFrames = 0;
        bool failed = false;
    };
    void Advance(Pending& p);
    void Prepare(Pending& p);
    void SetProgress(Pending& p, float progress);
    void Activate(Pending& p);

    std::optional<std::vector<std::string>> _buildList;
    std::vector<Pending> _pending;
};

} // namespace Engine

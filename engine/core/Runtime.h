#pragma once
// The running world: loaded scenes, the behaviours they hold, the routine
// scheduler and the frame loop. The window, the tests and the headless bot
// all drive the same Step().
//
// One frame, in order:
//   platform subsystems poll (input)       -> pending Start()s
//   fixed steps for the scaled time owed:    Start()s, FixedUpdate, physics
//                                            step, FixedStep routine waits
//   Update -> routine waits (frames, seconds, conditions) -> LateUpdate
//   render -> end-of-frame routine waits -> destroys -> scene switches
//
// Exactly one Runtime is current at a time; game code reaches it through the
// static facades (Time, SceneManager, GameObject::Find, ...).

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/Routine.h"

namespace Engine {

class Behaviour;
class Component;
class GameObject;
class Scene;
class SceneManagerState;

// A platform service that takes part in the frame loop (physics, input,
// rendering, audio). Added to the Runtime, which owns it.
class Subsystem {
public:
    virtual ~Subsystem() = default;
    virtual void BeginFrame() {}
    // After every behaviour's FixedUpdate of one fixed step.
    virtual void FixedStep() {}
    virtual void Render() {}
    // Before a scene's objects are torn down.
    virtual void SceneUnloading(Scene&) {}
    // The app goes to the background (true) or comes back (false), and the
    // app is about to quit: both before any behaviour hears of it, so that
    // services on the floors above (the preference store) can keep their
    // state on disk first.
    virtual void ApplicationPause(bool) {}
    virtual void ApplicationQuit() {}
};

class Runtime {
public:
    Runtime();
    ~Runtime();
    Runtime(const Runtime&) = delete;
    Runtime& operator=(const Runtime&) = delete;

    static Runtime& Current();
    static bool HasCurrent();

    // One frame of `unscaledDelta` real seconds.
    void Step(float unscaledDelta);
    void StepFrames(int frames, float unscaledDelta);
    // Frames of `frameDelta` until `seconds` of real time have passed.
    void Advance(float seconds, float frameDelta);

    Scene& activeScene() const { return *_activeScene; }
    // The scene that holds objects kept across scene loads.
    Scene& persistentScene();
    std::vector<Scene*> loadedScenes() const;
    // A new empty scene that becomes the active one; the previous active
    // scene is unloaded (its objects destroyed) unless `keepPrevious`.
    Scene& CreateScene(const std::string& name, int buildIndex = -1, const std::string& path = "",
                       bool keepPrevious = false);
    void UnloadScene(Scene& scene);
    void SetActiveScene(Scene& scene);

    RoutineScheduler& scheduler() { return _scheduler; }
    SceneManagerState& sceneManager() { return *_sceneManager; }

    // Platform services every new Runtime gets (physics, input, ...): each
    // registers a factory once, at start-up, with ENGINE_DEFAULT_SUBSYSTEM.
    using SubsystemFactory = std::function<void(Runtime&)>;
    static bool RegisterDefaultSubsystem(SubsystemFactory factory);

    template <class T>
    T& AddSubsystem(std::unique_ptr<T> subsystem) {
        T& ref = *subsystem;
        _subsystemIndex[typeid(T)] = subsystem.get();
        _subsystems.push_back(std::move(subsystem));
        return ref;
    }
    template <class T>
    T* GetSubsystem() const {
        const auto it = _subsystemIndex.find(typeid(T));
        return it == _subsystemIndex.end() ? nullptr : static_cast<T*>(it->second);
    }

    // Nothing draws this world's frames (a bot's run, a replay): work whose
    // results only drawing reads may be left undone while nothing else
    // asks for them. Off unless the one running the world says so.
    void SetNothingDraws(bool nothingDraws) { _nothingDraws = nothingDraws; }
    bool nothingDraws() const { return _nothingDraws; }

    // The app went to the background (true) or came back (false).
    void SendApplicationPause(bool paused);
    void Quit();
    bool quitRequested() const { return _quitRequested; }

    // All behaviours, in the order they were added (the update order). A
    // behaviour that goes leaves a null in its place until the end of the
    // frame; only new behaviours (at the end) and that end-of-frame closing
    // of gaps move entries, and each bumps behavioursLayout().
    const std::vector<Behaviour*>& behaviours() const { return _behaviours; }
    uint64_t behavioursLayout() const { return _behavioursLayout; }

    // Runs `fn` for a behaviour; an exception is logged, not passed on.
    // A template, so the calls on the hot paths (every message, every
    // Update) make no function object.
    template <class F>
    static void Guard(const char* what, Behaviour& b, F&& fn) {
        try {
            fn();
        } catch (const std::exception& e) {
            GuardFailed(what, b, e);
        }
    }
    static void GuardFailed(const char* what, Behaviour& b, const std::exception& e);

    // While building scenes and prefabs, new objects do not wake up.
    void SuspendActivation() { ++_activationSuspended; }
    void ResumeActivation() { --_activationSuspended; }
    bool activationSuspended() const { return _activationSuspended > 0; }

    // Internal: used by objects, components and the scene manager.
    void Register(Behaviour& b);
    void Unregister(Behaviour& b);
    void QueueStart(Behaviour& b);
    void QueueDestroy(Object& object, float delay);
    void DestroyNow(Object& object);
    void MoveToPersistent(GameObject& root);
    void DeliverSceneChanged(Scene& next);

private:
    static bool Runs(const Behaviour& b);
    static void FetchAhead(const std::vector<Behaviour*>& list, size_t i);
    void RunStarts();
    void ProcessDestroys();
    void DestroyGameObjectNow(GameObject& object);
    void DestroyComponentNow(Component& component);
    void CompactBehaviours();

    std::vector<std::unique_ptr<Scene>> _scenes;
    Scene* _activeScene = nullptr;
    Scene* _persistentScene = nullptr;
    std::vector<Behaviour*> _behaviours;
    // The behaviours with a FixedUpdate, Update or LateUpdate of their own,
    // each in the order of _behaviours.
    std::vector<Behaviour*> _fixedUpdaters, _updaters, _lateUpdaters;
    bool _behavioursHaveHoles = false;
    uint64_t _behavioursLayout = 0;
    std::vector<Ref<Behaviour>> _startQueue;
    std::vector<Ref<Object>> _destroyQueue;
    struct DelayedDestroy {
        double time;
        Ref<Object> object;
    };
    std::vector<DelayedDestroy> _delayedDestroys;
    RoutineScheduler _scheduler;
    std::unique_ptr<SceneManagerState> _sceneManager;
    std::vector<std::unique_ptr<Subsystem>> _subsystems;
    std::unordered_map<std::type_index, Subsystem*> _subsystemIndex;
    double _fixedAccumulator = 0.0;
    int _activationSuspended = 0;
    bool _quitRequested = false;
    bool _nothingDraws = false;
};

} // namespace Engine

#define ENGINE_DEFAULT_SUBSYSTEM(FACTORY)                                                                       \
    namespace {                                                                                                 \
    [[maybe_unused]] const bool ENGINE_RUNTIME_CONCAT(_engineSubsystem, __LINE__) =                            \
        ::Engine::Runtime::RegisterDefaultSubsystem(FACTORY);                                                   \
    }
#define ENGINE_RUNTIME_CONCAT_INNER(a, b) a##b
#define ENGINE_RUNTIME_CONCAT(a, b) ENGINE_RUNTIME_CONCAT_INNER(a, b)

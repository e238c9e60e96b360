/*
 * Drives the frame loop and owns what takes part in it: scenes, subsystems, routines, and the
 * lists of behaviours to call. Step advances the clocks, then runs pending starts, fixed steps,
 * updates, late updates and rendering, with the routine phases in between. Changes that would
 * upset a running pass are put off: a destroy request is flagged and queued, and an unregistered
 * behaviour leaves a null in its lists, both settled at the end of the frame. Scenes are torn down
 * by the same code that destroys single objects.
 */
#include "engine/core/Runtime.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/HeapPages.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"

namespace Engine {
namespace {
Runtime*& CurrentRuntime() {
    static Runtime* current = nullptr;
    return current;
}
// Every live runtime, oldest first, so that one going away (in any order)
// hands "current" to a runtime that still exists.
std::vector<Runtime*>& LiveRuntimes() {
    static std::vector<Runtime*> live;
    return live;
}
// Built on first use, so a subsystem can register itself from the initialiser of a static in any
// source file, whatever order those run in.
std::vector<Runtime::SubsystemFactory>& DefaultSubsystems() {
    static std::vector<Runtime::SubsystemFactory> factories;
    return factories;
}
} // namespace

// Started, enabled, active and not going: Behaviour::isActiveAndEnabled
// spelled out for the frame loop's three passes over every behaviour.
inline bool Runtime::Runs(const Behaviour& b) {
    // Asked right before each call, so a behaviour that an earlier one has just disabled or
    // destroyed is passed over in the same pass. This must agree with
    // Behaviour::isActiveAndEnabled.
    const GameObject& g = *b._gameObject;
    return b._started && b._enabled && g._activeInHierarchy && !b._destroyPending && !g._destroyPending;
}

// The three passes over the behaviours read each one's switches and its
// object's flags before calling it; on a large map most of those are far
// apart in memory. A behaviour is fetched kAhead places ahead and its
// object (found through the behaviour fetched then) half as far, so the
// reads overlap instead of waiting in turn. Only memory is touched early:
// the calls and their order are the same.
namespace {
constexpr size_t kAhead = 16;
} // namespace

inline void Runtime::FetchAhead(const std::vector<Behaviour*>& list, size_t i) {
    const size_t count = list.size();
    // With kAhead at 16, step 0 fetches behaviour 16; step 8 reads its _gameObject and fetches
    // that object, and step 16 calls it. Entries may be null where a behaviour was unregistered.
    if (i + kAhead < count) {
        if (const Behaviour* next = list[i + kAhead]) {
            __builtin_prefetch(next);
            __builtin_prefetch(reinterpret_cast<const char*>(next) + 64);
        }
    }
    if (i + kAhead / 2 < count) {
        if (const Behaviour* near = list[i + kAhead / 2])
            if (const GameObject* g = near->_gameObject) __builtin_prefetch(reinterpret_cast<const char*>(g) + 64);
    }
}

// Reaches only runtimes made afterwards. The result is always true, so that the call can
// initialise a static.
bool Runtime::RegisterDefaultSubsystem(SubsystemFactory factory) {
    DefaultSubsystems().push_back(std::move(factory));
    return true;
}

Runtime::Runtime() : _sceneManager(std::make_unique<SceneManagerState>()) {
    LiveRuntimes().push_back(this);
    // Made current before the factories and the first scene, so that what they run can find this
    // runtime through Current().
    CurrentRuntime() = this;
    Time::Reset();
    for (const auto& factory : DefaultSubsystems()) factory(*this);
    CreateScene("Untitled");
}

Runtime::~Runtime() {
    // Tear scenes down while this runtime is still current, so that
    // OnDisable/OnDestroy can reach the world they lived in.
    CurrentRuntime() = this;
    // A list of its own, since UnloadScene erases from _scenes.
    auto scenes = loadedScenes();
    for (Scene* s : scenes) UnloadScene(*s);
    // Routines go before the subsystems, because freeing their frames runs destructors that may
    // still use one.
    _scheduler.StopAll();
    _subsystemIndex.clear();
    while (!_subsystems.empty()) _subsystems.pop_back();
    auto& live = LiveRuntimes();
    std::erase(live, this);
    CurrentRuntime() = live.empty() ? nullptr : live.back();
}

Runtime& Runtime::Current() {
    Runtime* rt = CurrentRuntime();
    if (!rt) throw std::logic_error("No Engine::Runtime is running.");
    return *rt;
}

bool Runtime::HasCurrent() { return CurrentRuntime() != nullptr; }

Scene& Runtime::persistentScene() {
    // Made on first use, and it doesn't become the active scene. The plain pointer stays good when
    // _scenes grows, as the vector moves only the unique_ptrs.
    if (!_persistentScene) {
        _scenes.push_back(std::make_unique<Scene>("DontDestroyOnLoad", -1, ""));
        _persistentScene = _scenes.back().get();
    }
    return *_persistentScene;
}

std::vector<Scene*> Runtime::loadedScenes() const {
    std::vector<Scene*> out;
    // The active scene first, so lookups prefer it.
    if (_activeScene) out.push_back(_activeScene);
    for (const auto& s : _scenes)
        if (s.get() != _activeScene) out.push_back(s.get());
    return out;
}

Scene& Runtime::CreateScene(const std::string& name, int buildIndex, const std::string& path, bool keepPrevious) {
    Scene* previous = _activeScene;
    _scenes.push_back(std::make_unique<Scene>(name, buildIndex, path));
    Scene& scene = *_scenes.back();
    // The new scene is active before the old one is unloaded, so OnDestroy code in the old scene
    // already finds the new one, and UnloadScene needn't pick a replacement.
    _activeScene = &scene;
    if (previous && !keepPrevious && previous != _persistentScene) UnloadScene(*previous);
    return scene;
}

void Runtime::SetActiveScene(Scene& scene) { _activeScene = &scene; }

void Runtime::UnloadScene(Scene& scene) {
    // Subsystems hear of it first, while the scene's objects still exist.
    for (auto& sub : _subsystems) sub->SceneUnloading(scene);
    // Destroy roots from last to first until none are left; OnDestroy may
    // create objects, which then go too.
    for (int guard = 0; !scene._objects.empty() && guard < 64; ++guard) {
        // A copy, because destroying roots and the callbacks this runs may change the scene's own
        // list. The limit of 64 rounds ends the loop even if OnDestroy keeps creating objects.
        auto roots = scene._roots;
        for (auto it = roots.rbegin(); it != roots.rend(); ++it) DestroyGameObjectNow(**it);
    }
    scene._loaded = false;
    // Both pointers are cleared before the erase frees the scene; `scene` must not be used after
    // it.
    if (_activeScene == &scene) _activeScene = nullptr;
    if (_persistentScene == &scene) _persistentScene = nullptr;
    const auto it = std::find_if(_scenes.begin(), _scenes.end(), [&](const auto& s) { return s.get() == &scene; });
    if (it != _scenes.end()) _scenes.erase(it);
    if (!_activeScene) {
        // There is no break, so the last scene in the list that isn't the persistent one becomes
        // active. The persistent scene is taken only when nothing else is left.
        for (const auto& s : _scenes)
            if (s.get() != _persistentScene) _activeScene = s.get();
        if (!_activeScene && !_scenes.empty()) _activeScene = _scenes.front().get();
    }
}

void Runtime::DeliverSceneChanged(Scene& next) {
    _sceneManager->sceneLoaded.Invoke(next);
    _sceneManager->activeSceneChanged.Invoke(next);
}

void Runtime::GuardFailed(const char* what, Behaviour& b, const std::exception& e) {
    Log::Error(std::string(what) + " of " + std::string(b.TypeName().empty() ? "a behaviour" : b.TypeName()) +
               " on '" + b.gameObject().name() + "' failed: " + e.what());
}

void Runtime::Register(Behaviour& b) {
    if (b._registered) return;
    b._registered = true;
    _behaviours.push_back(&b);
    // Marks a change in the positions within _behaviours. Register and CompactBehaviours count it
    // up; Unregister doesn't, because a null left in place moves nothing.
    ++_behavioursLayout;
    // Unregister reads the same _frameCalls bits to find the lists to clear, so they must not
    // change while the behaviour is registered.
    if (b._frameCalls & Behaviour::CallsFixedUpdate) _fixedUpdaters.push_back(&b);
    if (b._frameCalls & Behaviour::CallsUpdate) _updaters.push_back(&b);
    if (b._frameCalls & Behaviour::CallsLateUpdate) _lateUpdaters.push_back(&b);
}

void Runtime::Unregister(Behaviour& b) {
    if (!b._registered) return;
    b._registered = false;
    // Entries are set to null, not erased, because a pass may be walking the list by index:
    // erasing entry 2 while it is being called would move entry 3 into its place, and the pass
    // would skip it.
    const auto clear = [&](std::vector<Behaviour*>& list) {
        // Recently added behaviours are the likeliest to go: search from the end.
        const auto it = std::find(list.rbegin(), list.rend(), &b);
        if (it != list.rend()) {
            *it = nullptr;
            _behavioursHaveHoles = true;
        }
    };
    clear(_behaviours);
    if (b._frameCalls & Behaviour::CallsFixedUpdate) clear(_fixedUpdaters);
    if (b._frameCalls & Behaviour::CallsUpdate) clear(_updaters);
    if (b._frameCalls & Behaviour::CallsLateUpdate) clear(_lateUpdaters);
}

// Step calls this after its passes, when closing the gaps can't make one of them skip an entry.
void Runtime::CompactBehaviours() {
    if (!_behavioursHaveHoles) return;
    std::erase(_behaviours, nullptr);
    ++_behavioursLayout;
    std::erase(_fixedUpdaters, nullptr);
    std::erase(_updaters, nullptr);
    std::erase(_lateUpdaters, nullptr);
    _behavioursHaveHoles = false;
}

void Runtime::QueueStart(Behaviour& b) { _startQueue.emplace_back(&b); }

void Runtime::RunStarts() {
    // Starts may enable further behaviours; those start in this pass too.
    for (int guard = 0; !_startQueue.empty() && guard < 64; ++guard) {
        // Taken out whole, so behaviours queued by a Start go into the emptied queue and wait for
        // the next round. What is left after 64 rounds stays queued for the next call.
        auto queue = std::move(_startQueue);
        _startQueue.clear();
        for (auto& ref : queue) {
            Behaviour* b = ref.Get();
            // A behaviour that isn't active now is dropped, not kept, and starts only if it is
            // queued again.
            if (!b || b->_started || !b->_awoken || !b->isActiveAndEnabled()) continue;
            // Set before the call, so a second entry for the same behaviour doesn't start it
            // twice.
            b->_started = true;
            Guard("Start", *b, [b] { b->Start(); });
        }
    }
}

void Runtime::QueueDestroy(Object& object, float delay) {
    if (FastCast<Transform>(&object)) {
        Log::Error("Destroying the transform component is not allowed; destroy the game object instead.");
        return;
    }
    if (!FastCast<GameObject>(&object) && !FastCast<Component>(&object)) {
        Log::Warning("Destroy ignored for '" + object.name() + "': only game objects and components can be destroyed.");
        return;
    }
    if (delay > 0.0f) {
        // Due on the scaled clock. The object isn't flagged yet and keeps getting its frame calls
        // until then; if it is freed earlier, the Ref comes up empty and ProcessDestroys drops the
        // entry.
        _delayedDestroys.push_back({Time::timeAsDouble() + delay, Ref<Object>(&object)});
        return;
    }
    // A repeated request ends here, as does one for a child whose parent's tree is already
    // flagged.
    if (object._destroyPending) return;
    object._destroyPending = true;
    if (auto* c = FastCast<Component>(&object); c && c->attached()) c->gameObject().ForgetLookups();
    if (auto* g = FastCast<GameObject>(&object)) {
        // The whole tree is going: none of it gets further frame calls.
        std::vector<Transform*> stack(g->transform().children().begin(), g->transform().children().end());
        while (!stack.empty()) {
            Transform* t = stack.back();
            stack.pop_back();
            t->gameObject()._destroyPending = true;
            stack.insert(stack.end(), t->children().begin(), t->children().end());
        }
    }
    // Only the top object is queued, since DestroyGameObjectNow gathers the children itself.
    _destroyQueue.emplace_back(&object);
}

void Runtime::DestroyNow(Object& object) {
    if (auto* g = FastCast<GameObject>(&object)) DestroyGameObjectNow(*g);
    else if (auto* c = FastCast<Component>(&object)) DestroyComponentNow(*c);
}

void Runtime::ProcessDestroys() {
    const double now = Time::timeAsDouble();
    if (!_delayedDestroys.empty()) {
        std::vector<DelayedDestroy> due;
        std::erase_if(_delayedDestroys, [&](DelayedDestroy& d) {
            if (!d.object) return true;
            // A delay of 2.5 asked for at time 10 falls due at 12.5, in the first frame whose time
            // has reached that.
            if (d.time > now) return false;
            due.push_back(d);
            return true;
        });
        for (auto& d : due)
            if (Object* o = d.object.Get()) QueueDestroy(*o, 0.0f);
    }
    // OnDestroy may ask for more destroys, which land in the emptied queue and go in the next
    // round. Objects already freed with an earlier tree come back null from their Ref.
    for (int guard = 0; !_destroyQueue.empty() && guard < 64; ++guard) {
        auto queue = std::move(_destroyQueue);
        _destroyQueue.clear();
        for (auto& ref : queue)
            if (Object* o = ref.Get()) DestroyNow(*o);
    }
}

void Runtime::DestroyGameObjectNow(GameObject& object) {
    // The callbacks below may destroy this very object. The Ref tells, and the rest is then
    // skipped.
    Ref<GameObject> alive(&object);
    if (object._activeInHierarchy) object.PropagateActive(false);
    if (!alive) return;

    std::vector<Ref<GameObject>> subtree;
    std::vector<GameObject*> stack{&object};
    while (!stack.empty()) {
        GameObject* g = stack.back();
        stack.pop_back();
        g->_destroyPending = true;
        subtree.emplace_back(g);
        const auto& kids = g->transform().children();
        // Pushed in reverse, so the list has parents before children and siblings in order: A with
        // children B and C, and D under B, gives A, B, D, C. Walked backwards for freeing, that is
        // C, D, B, A.
        for (auto it = kids.rbegin(); it != kids.rend(); ++it) stack.push_back(&(*it)->gameObject());
    }
    // Each OnDestroy runs before this function frees any object of the tree, so a behaviour can
    // still reach its parents, children and siblings from there.
    for (auto& ref : subtree) {
        GameObject* g = ref.Get();
        if (!g) continue;
        // Indexed, with the size read anew each time, since OnDestroy may add components to the
        // object.
        for (size_t i = 0; i < g->_components.size(); ++i) {
            auto* b = FastCast<Behaviour>(g->_components[i].get());
            if (!b) continue;
            b->StopAllCoroutines();
            if (b->_awoken) {
                b->_awoken = false; // OnDestroy once
                Guard("OnDestroy", *b, [b] { b->OnDestroy(); });
            }
        }
    }
    if (!alive) return;
    // The parent outlives the object, so it must drop its pointer to it before the memory goes.
    if (Transform* parent = object.transform().parent()) {
        parent->TouchTree();
        std::erase(parent->_children, &object.transform());
        parent->KeepHasChildren();
    }
    object.transform()._parent = nullptr;
    // Children first, so nobody is left pointing at a freed parent.
    for (auto it = subtree.rbegin(); it != subtree.rend(); ++it) {
        GameObject* g = it->Get();
        if (!g) continue;
        g->transform()._children.clear();
        g->transform()._hasChildren = false;
        // Release hands ownership over from the scene, and the reset frees the object at this
        // point in the order.
        auto owned = g->_scene->Release(*g);
        owned.reset();
    }
}

void Runtime::DestroyComponentNow(Component& component) {
    GameObject& owner = component.gameObject();
    if (auto* b = FastCast<Behaviour>(&component)) {
        b->StopAllCoroutines();
        if (b->_enableDelivered) {
            // Cleared before the call, so that a destroy from inside OnDisable doesn't deliver it
            // again; _awoken below works the same way.
            b->_enableDelivered = false;
            Guard("OnDisable", *b, [b] { b->OnDisable(); });
        }
        if (b->_awoken) {
            b->_awoken = false;
            Guard("OnDestroy", *b, [b] { b->OnDestroy(); });
        }
    } else if (owner.activeInHierarchy()) {
        component.OnHierarchyActiveChanged(false);
    }
    std::erase(owner._behaviours, FastCast<Behaviour>(&component));
    auto& list = owner._components;
    // Searched for only after the callbacks, which may have added or removed components and
    // shifted the list.
    const auto it = std::find_if(list.begin(), list.end(), [&](const auto& c) { return c.get() == &component; });
    if (it != list.end()) {
        // Moved out first, so the component's destructor runs at the end of this block, when the
        // owner's list no longer holds it.
        std::unique_ptr<Component> owned = std::move(*it);
        list.erase(it);
        owner.ForgetLookups();
    }
}

void Runtime::MoveToPersistent(GameObject& root) {
    Scene& target = persistentScene();
    if (&root.scene() == &target) return;
    std::vector<GameObject*> subtree;
    std::vector<GameObject*> stack{&root};
    while (!stack.empty()) {
        GameObject* g = stack.back();
        stack.pop_back();
        subtree.push_back(g);
        for (Transform* child : g->transform().children()) stack.push_back(&child->gameObject());
    }
    // Ownership passes object by object, but the objects keep their addresses, so the pointers
    // gathered above stay good. Only the given root joins the new scene's roots; the others hang
    // from their parents.
    for (GameObject* g : subtree) {
        Scene& from = g->scene();
        const bool wasRoot = g == &root;
        auto owned = from.Release(*g);
        GameObject& moved = target.Adopt(std::move(owned));
        if (wasRoot) target._roots.push_back(&moved);
    }
}

void Runtime::SendApplicationPause(bool paused) {
    for (auto& subsystem : _subsystems) subsystem->ApplicationPause(paused);
    // Fixed before the calls, so behaviours registered by one of them aren't told. The test asks
    // for awoken and active in the hierarchy, so a disabled behaviour on an active object is told
    // too.
    const size_t count = _behaviours.size();
    for (size_t i = 0; i < count; ++i) {
        Behaviour* b = _behaviours[i];
        if (b && b->_awoken && b->gameObject().activeInHierarchy())
            Guard("OnApplicationPause", *b, [b, paused] { b->OnApplicationPause(paused); });
    }
}

void Runtime::Quit() {
    if (_quitRequested) return;
    // Set first, so a Quit from inside one of these callbacks returns at once.
    _quitRequested = true;
    for (auto& subsystem : _subsystems) subsystem->ApplicationQuit();
    const size_t count = _behaviours.size();
    for (size_t i = 0; i < count; ++i) {
        Behaviour* b = _behaviours[i];
        if (b && b->_awoken && b->gameObject().activeInHierarchy())
            Guard("OnApplicationQuit", *b, [b] { b->OnApplicationQuit(); });
    }
}

void Runtime::Step(float unscaledDelta) {
    // Written as a negated test to catch NaN as well. Negative, NaN and infinite deltas all become
    // 0: the frame still runs, but no time passes.
    if (!(unscaledDelta >= 0.0f) || !std::isfinite(unscaledDelta)) unscaledDelta = 0.0f;
    CurrentRuntime() = this;
    HeapPages::Keep();

    ++Time::_frameCount;
    Time::_unscaledDeltaTime = unscaledDelta;
    Time::_unscaledTime += unscaledDelta;
    // The cap comes before the scale. With a maximum of 0.1 and a scale of 2, a real delta of 0.5
    // moves game time by 0.2, while unscaled time takes the full 0.5.
    Time::_deltaTime = std::min(unscaledDelta, Time::_maximumDeltaTime) * Time::_timeScale;
    Time::_time += Time::_deltaTime;

    for (auto& sub : _subsystems) sub->BeginFrame();
    RunStarts();

    // Fixed steps for the game time owed; none while time is frozen.
    _fixedAccumulator += Time::_deltaTime;
    const double step = Time::_fixedDeltaTime;
    // With a step of 0.02 and 0.05 owed, two steps run and 0.01 carries over to the next frame.
    // The 1e-7 lets a sum that rounding left just short still count as a step, and a step of 0
    // must not enter, as the loop would never end.
    while (_fixedAccumulator + 1e-7 >= step && step > 0.0) {
        _fixedAccumulator -= step;
        Time::_inFixedStep = true;
        Time::_fixedTime += step;
        // Before each step, so behaviours enabled during the last one get their Start ahead of
        // their first FixedUpdate.
        RunStarts();
        const size_t count = _fixedUpdaters.size();
        for (size_t i = 0; i < count; ++i) {
            FetchAhead(_fixedUpdaters, i);
            Behaviour* b = _fixedUpdaters[i];
            if (b && Runs(*b)) Guard("FixedUpdate", *b, [b] { b->FixedUpdate(); });
        }
        // Subsystems step after every FixedUpdate, and routines waiting for the step go on after
        // both.
        for (auto& sub : _subsystems) sub->FixedStep();
        _scheduler.RunFixedStep();
        Time::_inFixedStep = false;
    }
    // The tolerance above can leave this slightly below zero.
    if (_fixedAccumulator < 0.0) _fixedAccumulator = 0.0;

    RunStarts();
    {
        // Taken before the loop, so behaviours registered during the pass wait for a later one.
        const size_t count = _updaters.size();
        for (size_t i = 0; i < count; ++i) {
            FetchAhead(_updaters, i);
            Behaviour* b = _updaters[i];
            if (b && Runs(*b)) Guard("Update", *b, [b] { b->Update(); });
        }
    }
    _scheduler.RunAfterUpdate();
    {
        const size_t count = _lateUpdaters.size();
        for (size_t i = 0; i < count; ++i) {
            FetchAhead(_lateUpdaters, i);
            Behaviour* b = _lateUpdaters[i];
            if (b && Runs(*b)) Guard("LateUpdate", *b, [b] { b->LateUpdate(); });
        }
    }
    for (auto& sub : _subsystems) sub->Render();
    _scheduler.RunEndOfFrame();
    // Run on both sides of the scene manager's turn: first for what the frame asked to destroy,
    // then for what that turn adds, so that it doesn't linger into the next frame.
    ProcessDestroys();
    _sceneManager->EndOfFrame();
    ProcessDestroys();
    CompactBehaviours();
}

void Runtime::StepFrames(int frames, float unscaledDelta) {
    for (int i = 0; i < frames; ++i) Step(unscaledDelta);
}

void Runtime::Advance(float seconds, float frameDelta) {
    if (frameDelta <= 0.0f) return;
    // Rounds up to whole frames: 0.25 s at 0.1 s a frame gives 3. The small subtraction keeps a
    // quotient such as 60.000004, which is only rounding, from adding a 61st frame.
    const auto frames = static_cast<int>(std::ceil(seconds / frameDelta - 1e-4));
    StepFrames(frames, frameDelta);
}

} // namespace Engine

/*
 * Hands out copies of templates and takes them back, keeping its records in a PoolState that
 * belongs to the current Runtime. Spawn goes through SpawnCopy, which tries Reuse first and
 * instantiates only when no parked copy fits. Despawn switches a copy off and adds it to its
 * template's parked list; a delayed one waits in a queue that BeginFrame checks. Switching objects
 * on or off can run game code that calls the pool again, so records are updated before each switch
 * and checked again afterwards.
 */
#include "engine/motion/Pool.h"

#include <cmath>
#include <cstdint>
#include <functional>
#include <unordered_map>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/serialize/Prefab.h"
#include "engine/serialize/SceneBuilder.h"

namespace Engine {
namespace {

// Slack for comparing the game clock with a due time.
constexpr double kTimeSlack = 1e-6;

struct Copy {
    int64_t templateId = 0;
    // Moves on with every hand-out and every despawn, so a delayed despawn
    // can tell whether the copy is still in the life it was meant for.
    uint64_t generation = 0;
    // Set before the copy is switched off, so a second Despawn from within OnDisable returns at
    // once.
    bool parked = false;
    Ref<GameObject> object;
};

struct DelayedDespawn {
    double due = 0.0;
    Ref<GameObject> object;
    uint64_t generation = 0;
};

class PoolState final : public Subsystem {
public:
    std::unordered_map<int64_t, Copy> copies;                        // by the copy's instance id
    std::unordered_map<int64_t, std::vector<Ref<GameObject>>> parked; // by the template's instance id
    std::vector<DelayedDespawn> delayed;

    // Due entries are moved to a separate list before any is despawned, because OnDisable may
    // queue new delayed despawns and so change `delayed` during the walk.
    void BeginFrame() override {
        if (delayed.empty()) return;
        const double now = Time::timeAsDouble();
        std::vector<DelayedDespawn> due;
        std::erase_if(delayed, [&](const DelayedDespawn& d) {
            if (!d.object) return true;
            // With a due time of 2.0, a clock reading 1.9999995 already counts, so rounding does
            // not cost an extra frame.
            if (d.due > now + kTimeSlack) return false;
            due.push_back(d);
            return true;
        });
        for (const auto& d : due) {
            GameObject* g = d.object.Get();
            // An earlier despawn in this loop may have destroyed this object.
            if (!g) continue;
            const auto it = copies.find(g->GetInstanceID());
            if (it != copies.end() && it->second.generation != d.generation) continue; // handed out again since
            Pool::Despawn(g);
        }
    }

    // Drops the records of the unloading scene's objects, and those whose object is already gone,
    // from all three containers.
    void SceneUnloading(Scene& scene) override {
        const auto gone = [&scene](const Ref<GameObject>& r) { return !r || &r->scene() == &scene; };
        std::erase_if(copies, [&](const auto& entry) { return gone(entry.second.object); });
        for (auto& [id, list] : parked) std::erase_if(list, gone);
        std::erase_if(delayed, [&](const DelayedDespawn& d) { return gone(d.object); });
    }
};

ENGINE_DEFAULT_SUBSYSTEM([](Runtime& rt) { rt.AddSubsystem(std::make_unique<PoolState>()); })

PoolState& State() {
    Runtime& rt = Runtime::Current();
    if (auto* state = rt.GetSubsystem<PoolState>()) return *state;
    return rt.AddSubsystem(std::make_unique<PoolState>());
}

// Returns null when no parked copy fits, which tells SpawnCopy to make one. Dead entries met on
// the way are removed; walking from the back keeps the indexes still to be visited valid after an
// erase.
GameObject* Reuse(PoolState& pool, int64_t templateId, Scene& target, const Vector3& position, float rotationZ,
                  Transform* parent) {
    const auto found = pool.parked.find(templateId);
    if (found == pool.parked.end()) return nullptr;
    auto& list = found->second;
    // The most recently parked copy first.
    for (size_t i = list.size(); i-- > 0;) {
        GameObject* g = list[i].Get();
        if (!g || g->IsDestroyPending()) {
            list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        // A copy parked in another scene stays parked for a spawn in its own scene.
        if (&g->scene() != &target) continue;
        list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
        Copy& copy = pool.copies[g->GetInstanceID()];
        copy.parked = false;
        // Voids delayed despawns from the earlier life. One queued at generation 0 finds 2 after
        // an early Despawn and this reuse, and is skipped.
        ++copy.generation;
        Transform& t = g->transform();
        if (t.parent() != parent) t.SetParent(parent, false);
        t.SetPositionAndRotation(position, rotationZ);
        const Ref<GameObject> alive(g);
        // Comes last, so OnEnable sees the new parent and position, and a Spawn made from it
        // cannot receive this same copy. OnEnable may also destroy the copy, hence the answer
        // through `alive`.
        g->SetActive(true);
        return alive.Get();
    }
    return nullptr;
}

GameObject* SpawnCopy(const Object& original, const std::function<GameObject*()>& make, const Vector3& position,
                      float rotationZ, Transform* parent) {
    PoolState& pool = State();
    Scene& target = parent ? parent->gameObject().scene() : Runtime::Current().activeScene();
    const int64_t templateId = original.GetInstanceID();
    if (GameObject* reused = Reuse(pool, templateId, target, position, rotationZ, parent)) return reused;

    GameObject* g = make();
    if (!g) return nullptr;
    const Ref<GameObject> alive(g);
    // Recorded before the switch-on below, so a behaviour that despawns its object in OnEnable is
    // recognised as the pool's.
    pool.copies[g->GetInstanceID()] = Copy{templateId, 0, false, alive};
    // Templates are often kept switched off in their scene; their copies
    // are meant to be seen.
    if (!g->activeSelf()) g->SetActive(true);
    return alive.Get();
}

} // namespace

GameObject* Pool::Spawn(const Prefab& prefab, const Vector3& position, float rotationZ, Transform* parent) {
    return SpawnCopy(
        prefab, [&] { return Instantiate(prefab, position, rotationZ, parent); }, position, rotationZ, parent);
}

GameObject* Pool::Spawn(const GameObject& original, const Vector3& position, float rotationZ, Transform* parent) {
    return SpawnCopy(
        original, [&] { return Instantiate(original, position, rotationZ, parent); }, position, rotationZ, parent);
}

void Pool::Despawn(GameObject* instance) {
    if (!instance) return;
    PoolState& pool = State();
    const int64_t id = instance->GetInstanceID();
    const auto it = pool.copies.find(id);
    if (it == pool.copies.end() || !it->second.object) {
        Log::Warning("'" + instance->name() + "' was not handed out by the pool; it is only switched off.");
        instance->SetActive(false);
        return;
    }
    if (it->second.parked) return; // parked twice would be handed out twice
    if (instance->IsDestroyPending()) {
        // An object about to be destroyed must not be handed out again, so its record goes instead
        // of being parked.
        pool.copies.erase(it);
        return;
    }
    it->second.parked = true;
    ++it->second.generation;
    // Copied out now, because pool calls made from OnDisable can change the map and leave `it`
    // invalid.
    const int64_t templateId = it->second.templateId;
    const Ref<GameObject> alive(instance);
    instance->SetActive(false);
    // OnDisable may have destroyed it, or handed it out again.
    if (!alive || alive->IsDestroyPending()) return;
    // Looked up afresh for the same reason.
    const auto again = pool.copies.find(id);
    if (again == pool.copies.end() || !again->second.parked) return;
    pool.parked[templateId].push_back(alive);
}

void Pool::Despawn(GameObject* instance, float delay) {
    if (!instance) return;
    // Written as a negation so that NaN also despawns at once, as zero, negative and infinite
    // delays do.
    if (!(delay > 0.0f) || !std::isfinite(delay)) {
        Despawn(instance);
        return;
    }
    PoolState& pool = State();
    const auto it = pool.copies.find(instance->GetInstanceID());
    // An object the pool does not know gets 0; when it falls due, Despawn warns and switches it
    // off.
    const uint64_t generation = it == pool.copies.end() ? 0 : it->second.generation;
    pool.delayed.push_back({Time::timeAsDouble() + delay, Ref<GameObject>(instance), generation});
}

bool Pool::IsSpawned(const GameObject* instance) {
    if (!instance) return false;
    const PoolState& pool = State();
    const auto it = pool.copies.find(instance->GetInstanceID());
    return it != pool.copies.end() && it->second.object && !it->second.parked;
}

// Counts across all scenes, so a Spawn may still make a new copy when the parked ones belong to
// another scene.
int Pool::ParkedCount(const Object& original) {
    const PoolState& pool = State();
    const auto it = pool.parked.find(original.GetInstanceID());
    if (it == pool.parked.end()) return 0;
    int count = 0;
    for (const auto& r : it->second)
        if (r && !r->IsDestroyPending()) ++count;
    return count;
}

} // namespace Engine

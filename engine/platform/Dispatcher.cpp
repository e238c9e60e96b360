/*
 * Actions from any thread meet in one static queue, which Post fills under the mutex. BeginFrame
 * empties it through RunPending, which swaps the list out and runs it unlocked. As the queue
 * belongs to no instance, Post works before a dispatcher exists, and destroying an instance
 * discards whatever is waiting.
 */
#include "engine/platform/Dispatcher.h"

#include <exception>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/core/Log.h"

namespace Engine {
namespace {

struct Queue {
    std::mutex mutex;
    std::vector<Dispatcher::Action> actions;
};

Queue& TheQueue() {
    static Queue q;
    return q;
}

} // namespace

Dispatcher::~Dispatcher() {
    Queue& q = TheQueue();
    std::vector<Action> dropped;
    {
        const std::lock_guard lock(q.mutex);
        dropped.swap(q.actions);
    }
    // Destroyed outside the lock: an action's captures may post again.
}

void Dispatcher::Post(Action action) {
    // Calling an empty std::function throws, so it is turned away here instead of failing later in
    // RunPending.
    if (!action) return;
    Queue& q = TheQueue();
    const std::lock_guard lock(q.mutex);
    q.actions.push_back(std::move(action));
}

size_t Dispatcher::PendingCount() {
    Queue& q = TheQueue();
    const std::lock_guard lock(q.mutex);
    return q.actions.size();
}

void Dispatcher::RunPending() {
    Queue& q = TheQueue();
    std::vector<Action> batch;
    {
        const std::lock_guard lock(q.mutex);
        // The swap leaves the queue empty and frees the lock before anything runs, so an action
        // can Post without deadlock.
        batch.swap(q.actions);
    }
    for (Action& action : batch) {
        try {
            action();
        } catch (const std::exception& e) {
            Log::Error(std::string("A main-thread action failed: ") + e.what());
        } catch (...) {
            Log::Error("A main-thread action failed with an unknown error.");
        }
    }
}

void Dispatcher::BeginFrame() { RunPending(); }

} // namespace Engine

ENGINE_DEFAULT_SUBSYSTEM([](Engine::Runtime& rt) { rt.AddSubsystem(std::make_unique<Engine::Dispatcher>()); })

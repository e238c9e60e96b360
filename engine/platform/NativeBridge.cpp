/*
 * Carries calls between the game and the platform's native side. Outward, CallBool, CallInt and
 * CallLong wrap Call and check the type of its answer. Inward, SendMessage queues a Deliver on the
 * Dispatcher, which finds an object by name and offers the text to its components through the
 * handlers that AddMessageMethod registered. The activity and the handler table are static and
 * unlocked; only the queued message passes through a lock.
 */
#include "engine/platform/NativeBridge.h"

#include <exception>
#include <map>
#include <stdexcept>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/platform/Dispatcher.h"

namespace Engine {
namespace {

std::shared_ptr<NativeBridge>& Activity() {
    static std::shared_ptr<NativeBridge> activity;
    return activity;
}

// A multimap, so several handlers can share one method name; each returns true when it took the
// message for the component it was given.
std::multimap<std::string, std::function<bool(Component&, const std::string&)>>& Methods() {
    static std::multimap<std::string, std::function<bool(Component&, const std::string&)>> methods;
    return methods;
}

// Throws rather than converts: an int answer where a bool is expected is an error that names the
// method.
template <class T>
T Expect(const NativeBridge::Value& value, const std::string& method, const char* kind) {
    if (const T* v = std::get_if<T>(&value)) return *v;
    throw std::runtime_error("The native method '" + method + "' did not answer " + kind + ".");
}

} // namespace

bool NativeBridge::CallBool(const std::string& method, const std::vector<Argument>& arguments) {
    return Expect<bool>(Call(method, arguments), method, "true or false");
}

int32_t NativeBridge::CallInt(const std::string& method, const std::vector<Argument>& arguments) {
    return Expect<int32_t>(Call(method, arguments), method, "an int");
}

int64_t NativeBridge::CallLong(const std::string& method, const std::vector<Argument>& arguments) {
    const Value value = Call(method, arguments);
    // An int answer is accepted and widened, which loses nothing; any other type is left to
    // Expect.
    if (const int32_t* narrow = std::get_if<int32_t>(&value)) return *narrow;
    return Expect<int64_t>(value, method, "a long");
}

std::shared_ptr<NativeBridge> NativeBridge::CurrentActivity() { return Activity(); }

void NativeBridge::SetCurrentActivity(std::shared_ptr<NativeBridge> activity) { Activity() = std::move(activity); }

void NativeBridge::SendMessage(std::string objectName, std::string methodName, std::string message) {
    // The action owns its strings, since it runs after the caller has returned. The target is
    // looked up only then, so the object's name and active state count as they are at delivery.
    Dispatcher::Post([objectName = std::move(objectName), methodName = std::move(methodName),
                      message = std::move(message)] { Deliver(objectName, methodName, message); });
}

bool NativeBridge::AddMessageMethod(std::string methodName, Handler handler) {
    Methods().emplace(std::move(methodName), std::move(handler));
    return true;
}

void NativeBridge::Deliver(const std::string& objectName, const std::string& methodName, const std::string& message) {
    GameObject* target = nullptr;
    if (Runtime::HasCurrent()) {
        for (Scene* scene : Runtime::Current().loadedScenes()) {
            for (GameObject* object : scene->AllObjects())
                if (object->name() == objectName && object->activeInHierarchy() && !object->IsDestroyPending()) {
                    target = object;
                    break;
                }
            if (target) break;
        }
    }
    if (!target) {
        Log::Error("A native message for '" + methodName + "' found no active object named '" + objectName + "'.");
        return;
    }
    // Multimap iterators survive insertions, so a handler may register another method during the
    // loop.
    const auto [first, last] = Methods().equal_range(methodName);
    bool received = false;
    // A copy: a receiver may add components while it handles the message.
    std::vector<Component*> components;
    for (const auto& c : target->components())
        if (!c->IsDestroyPending()) components.push_back(c.get());
    for (Component* component : components) {
        for (auto it = first; it != last; ++it) {
            try {
                // The handler call stands left of `||` so that it runs for each component; the
                // other order would stop calling once one had received the message.
                received = it->second(*component, message) || received;
            } catch (const std::exception& e) {
                // A handler that threw does exist, so the failure is not also reported as a
                // missing method.
                received = true;
                Log::Error("The native message '" + methodName + "' to '" + objectName + "' failed: " + e.what());
            }
        }
    }
    if (!received) Log::Error("The object '" + objectName + "' has no method '" + methodName + "' for native messages.");
}

} // namespace Engine

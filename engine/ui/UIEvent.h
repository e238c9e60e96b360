#pragma once
// What a button (or a list) calls: handlers named in the scene file plus
// handlers code adds at run time.
//
//   "onClick": [ { "target": "Menu/Manager", "component": "Korvane::MainMenu::MainMenuManager",
//                  "method": "PlayButtonDown" },
//                { "target": "Menu/Page", "component": "GameObject", "method": "SetActive",
//                  "argument": "false" } ]
//
// "component" is a registered component type on the target object (or
// "GameObject" for the object's own SetActive); "method" one it registered
// with ENGINE_UI_ACTION. Scene handlers run first, in file order, then the
// run-time listeners in the order they were added.

#include <functional>
#include <string>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "engine/serialize/Reflector.h"

namespace Engine {

class GameObject;

struct PersistentCall {
    Ref<GameObject> target;
    std::string component;
    std::string method;
    std::string argument;

    // Calls it; false (with `error`) when the target, component or method is
    // not there.
    bool Invoke(std::string& error) const;
    // Checks the names without a target (the file's own check).
    bool CheckNames(std::string& error) const;
    void Reflect(Reflector& r);
};

class UIEvent {
public:
    std::vector<PersistentCall> calls;

    int AddListener(std::function<void()> listener) { return _listeners.Subscribe(std::move(listener)); }
    void RemoveListener(int token) { _listeners.Unsubscribe(token); }
    void RemoveAllListeners() { _listeners.Clear(); }
    size_t listenerCount() const { return _listeners.SubscriberCount(); }

    void Invoke() const;

private:
    Event<> _listeners;
};

template <>
struct Serializer<UIEvent> {
    static void Read(const Json& j, UIEvent& v, Reflector& r) { Serializer<std::vector<PersistentCall>>::Read(j, v.calls, r); }
    static Json Write(const UIEvent& v, Reflector& r) { return Serializer<std::vector<PersistentCall>>::Write(v.calls, r); }
};

} // namespace Engine

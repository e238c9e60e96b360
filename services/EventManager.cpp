/*
 * Keeps listeners in a list per event type and calls them with the arguments of a dispatch.
 */
#include "services/EventManager.h"

#include <algorithm>

namespace KyxSDK {

EventManager& EventManager::Instance() {
    static EventManager instance;
    return instance;
}

EventManager::Token EventManager::AddListener(ClientEventType type, Listener listener) {
    // The first token is 1, and one counter serves all types, so no two listeners share a token.
    const Token token = ++_next;
    _listeners[type].emplace_back(token, std::move(listener));
    return token;
}

void EventManager::RemoveListener(ClientEventType type, Token token) {
    const auto it = _listeners.find(type);
    if (it == _listeners.end()) return;
    std::erase_if(it->second, [token](const auto& entry) { return entry.first == token; });
}

void EventManager::DispatchEvent(ClientEventType type, const Arguments& arguments) {
    const auto it = _listeners.find(type);
    if (it == _listeners.end()) return;
    // Iterating a copy keeps the loop valid when a listener adds or removes entries.
    const auto listeners = it->second;
    for (const auto& [token, listener] : listeners)
        if (listener) listener(arguments);
}

// `_next` runs on, so a token from before cannot match a later listener.
void EventManager::Clear() { _listeners.clear(); }

} // namespace KyxSDK

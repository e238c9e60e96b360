#pragma once
// A small hub for the bridge's own pages: listeners register for a client
// event and receive its argument list. One hub for the whole run.

#include <any>
#include <functional>
#include <map>
#include <vector>

#include "services/ClientEventType.h"

namespace KyxSDK {

class EventManager {
public:
    using Arguments = std::vector<std::any>;
    using Listener = std::function<void(const Arguments&)>;
    using Token = int;

    static EventManager& Instance();

    Token AddListener(ClientEventType type, Listener listener);
    void RemoveListener(ClientEventType type, Token token);
    // Listeners run in the order they registered; ones added or removed
    // while an event is delivered take effect from the next event.
    void DispatchEvent(ClientEventType type, const Arguments& arguments = {});
    void Clear();

private:
    std::map<ClientEventType, std::vector<std::pair<Token, Listener>>> _listeners;
    Token _next = 0;
};

} // namespace KyxSDK

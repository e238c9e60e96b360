#pragma once
// A multicast event: handlers are called in the order they subscribed.
// Handlers added or removed while the event is being raised take effect for
// the next raise.

#include <algorithm>
#include <functional>
#include <utility>
#include <vector>

namespace Engine {

template <class... Args>
class Event {
public:
    using Handler = std::function<void(Args...)>;
    using Token = int;

    Token Subscribe(Handler handler) {
        const Token token = ++_next;
        _handlers.push_back({token, std::move(handler)});
        return token;
    }
    void Unsubscribe(Token token) {
        std::erase_if(_handlers, [token](const auto& h) { return h.first == token; });
    }
    void Clear() { _handlers.clear(); }
    bool HasSubscribers() const { return !_handlers.empty(); }
    size_t SubscriberCount() const { return _handlers.size(); }

    void Invoke(Args... args) const {
        const auto handlers = _handlers;
        for (const auto& [token, handler] : handlers)
            if (handler) handler(args...);
    }

private:
    std::vector<std::pair<Token, Handler>> _handlers;
    Token _next = 0;
};

} // namespace Engine

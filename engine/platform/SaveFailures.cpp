/*
 * Keeps the run's distinct causes and the listeners in one function-local state shared by the
 * static methods. A report reaches the listeners only if its text is not yet listed, so after
 * Clear an old cause is announced again.
 */
#include "engine/platform/SaveFailures.h"

#include <algorithm>
#include <filesystem>
#include <utility>

namespace Engine {
namespace {

struct State {
    std::vector<std::string> causes;
    std::vector<std::pair<int, SaveFailures::Listener>> listeners;
    int next = 0;
};

State& Get() {
    static State s;
    return s;
}

} // namespace

void SaveFailures::Report(const std::string& cause) {
    State& s = Get();
    if (std::find(s.causes.begin(), s.causes.end(), cause) != s.causes.end()) return;
    s.causes.push_back(cause);
    // The loop runs over a copy, so a listener may subscribe or unsubscribe during the call
    // without invalidating it.
    const auto listeners = s.listeners;
    for (const auto& [token, listener] : listeners)
        if (listener) listener(cause);
}

const std::vector<std::string>& SaveFailures::Causes() { return Get().causes; }

int SaveFailures::Subscribe(Listener listener) {
    State& s = Get();
    s.listeners.emplace_back(++s.next, std::move(listener));
    return s.next;
}

void SaveFailures::Unsubscribe(int token) {
    std::erase_if(Get().listeners, [token](const auto& l) { return l.first == token; });
}

void SaveFailures::Clear() { Get().causes.clear(); }

std::string SaveFailures::CauseFor(const std::string& path, const std::string& errorText) {
    const std::filesystem::path p(path);
    // A bare file name has no parent: "a.json" gives ".: " and the reason.
    const std::string folder = p.has_parent_path() ? p.parent_path().string() : std::string(".");
    return folder + ": " + errorText;
}

} // namespace Engine

/*
 * Keeps a table of callable component methods and lets scene events find and run them by name.
 * While a file loads, SceneCall::Reflect checks the type and method names at once but queues the
 * check of the target, whose reference is not resolved yet. SceneEvent::Invoke looks the method up
 * again at each run, so a call holds names and no pointer into the table.
 */
#include "engine/serialize/SceneEvent.h"

#include <map>
#include <utility>

#include "engine/core/Log.h"
#include "engine/core/TypeRegistry.h"

namespace Engine {
namespace {

using MethodTable = std::map<std::pair<std::type_index, std::string>, SceneMethods::Entry, std::less<>>;

// Filled during static initialisation, so it must exist before first use.
MethodTable& Table() {
    static MethodTable table;
    return table;
}

// Two names give "Open, Close"; an empty list gives "none".
std::string JoinNames(const std::vector<std::string>& names) {
    std::string out;
    for (const auto& n : names) out += (out.empty() ? "" : ", ") + n;
    return out.empty() ? "none" : out;
}

} // namespace

bool SceneMethods::Add(std::type_index type, std::string method, Finder find, Invoker invoke) {
    // Registering the same type and method again replaces the earlier entry. The constant result
    // lets ENGINE_REGISTER_METHOD run this as the initialiser of a namespace-scope bool.
    Table()[{type, std::move(method)}] = Entry{std::move(find), std::move(invoke)};
    return true;
}

const SceneMethods::Entry* SceneMethods::Find(std::string_view typeName, std::string_view method) {
    // The table is keyed by type_index, so the name must resolve in the TypeRegistry first.
    const TypeRegistry::Entry* type = TypeRegistry::Instance().Find(typeName);
    if (!type) return nullptr;
    const auto it = Table().find(std::make_pair(type->type, std::string(method)));
    return it == Table().end() ? nullptr : &it->second;
}

std::vector<std::string> SceneMethods::MethodsOf(std::string_view typeName) {
    std::vector<std::string> names;
    const TypeRegistry::Entry* type = TypeRegistry::Instance().Find(typeName);
    if (!type) return names;
    // The map sorts by type, then by name, so the names come out in alphabetical order.
    for (const auto& [key, entry] : Table())
        if (key.first == type->type) names.push_back(key.second);
    return names;
}

void SceneCall::Reflect(Reflector& r) {
    r.Field("target", target);
    r.Field("component", component);
    r.Field("method", method);
    if (!r.loading()) return;
    if (!TypeRegistry::Instance().Find(component)) {
        r.Fail("a call names the unknown component type '" + component + "'");
        return;
    }
    if (!SceneMethods::Find(component, method)) {
        r.Fail("a call names '" + method + "', which " + component + " does not offer (callable: " +
               JoinNames(SceneMethods::MethodsOf(component)) + ")");
        return;
    }
    // Once the target reference is resolved (fix-ups run in order), the
    // target must carry the component.
    SerializeContext& ctx = r.context();
    // Taken now, while the reader still stands at this call. The fix-up also holds `this`, so the
    // call must keep its address until the fix-ups have run.
    const std::string where = r.Where();
    ctx.fixups.push_back([this, where, &ctx] {
        GameObject* g = target.Get();
        if (!g) return; // a missing target is reported by the reference itself
        const SceneMethods::Entry* entry = SceneMethods::Find(component, method);
        if (entry && !entry->find(*g))
            ctx.Report(where + ": the call's target '" + g->Path() + "' has no " + component);
    });
}

void SceneEvent::Invoke() const {
    // A call may change the scene (and so this event's owner): run a copy.
    const std::vector<SceneCall> toRun = calls;
    for (const SceneCall& call : toRun) {
        GameObject* g = call.target.Get();
        const SceneMethods::Entry* entry = SceneMethods::Find(call.component, call.method);
        // One null covers a missing target, an unknown method and an object without the component.
        Component* c = (g && entry) ? entry->find(*g) : nullptr;
        if (!c) {
            Log::Warning("A scene event skips " + call.component + "." + call.method + ": its target is gone");
            continue;
        }
        entry->invoke(*c);
    }
}

} // namespace Engine

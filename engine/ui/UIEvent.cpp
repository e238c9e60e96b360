/*
 * Runs the click handlers named in a scene file. Each PersistentCall holds a target, a component
 * type name, a method name and argument text, which CheckNames resolves through TypeRegistry and
 * UIActions, both at load and again before each call. UIEvent::Invoke runs these calls in order,
 * then its listeners.
 */
#include "engine/ui/UIEvent.h"

#include <exception>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/TypeRegistry.h"
#include "engine/ui/UIActions.h"

namespace Engine {

bool PersistentCall::CheckNames(std::string& error) const {
    if (component == "GameObject") {
        if (method == "SetActive") {
            // A stand-alone action with no callable, made only so SetActive's argument follows the
            // same rules as a registered bool.
            UIActions::Action a{UIActions::Argument::Bool, {}};
            return UIActions::CheckArgument(a, argument, error);
        }
        error = "GameObject has no action '" + method + "' (only SetActive)";
        return false;
    }
    const TypeRegistry::Entry* entry = TypeRegistry::Instance().Find(component);
    if (!entry || !entry->isComponent) {
        error = "unknown component type '" + component + "'";
        return false;
    }
    const UIActions::Action* action = UIActions::Find(entry->type, method);
    if (!action) {
        error = component + " has no action '" + method + "'";
        return false;
    }
    return UIActions::CheckArgument(*action, argument, error);
}

bool PersistentCall::Invoke(std::string& error) const {
    GameObject* g = target.Get();
    if (!g) {
        error = "its target object is gone";
        return false;
    }
    if (!CheckNames(error)) return false;
    if (component == "GameObject") {
        g->SetActive(UIActions::ToBool(argument));
        return true;
    }
    const TypeRegistry::Entry* entry = TypeRegistry::Instance().Find(component);
    // Neither lookup is tested for null, because CheckNames has just found both.
    const UIActions::Action* action = UIActions::Find(entry->type, method);
    for (const auto& c : g->components())
        if (!c->IsDestroyPending() && std::type_index(typeid(*c)) == entry->type) {
            action->call(*c, argument);
            return true;
        }
    error = "'" + g->Path() + "' has no " + component;
    return false;
}

void PersistentCall::Reflect(Reflector& r) {
    r.Field("target", target);
    r.Field("component", component);
    r.Field("method", method);
    r.Field("argument", argument);
    // Checked on loading, so a misspelt name fails with the scene and not at the first click.
    if (r.loading()) {
        std::string error;
        if (!CheckNames(error)) r.Fail(error);
    }
}

void UIEvent::Invoke() const {
    for (const auto& call : calls) {
        std::string error;
        // The try sits inside the loop so that one failing handler does not stop those after it.
        try {
            if (!call.Invoke(error)) Log::Warning("A click handler (" + call.component + "." + call.method + ") was skipped: " + error);
        } catch (const std::exception& e) {
            Log::Error("The click handler " + call.component + "." + call.method + " failed: " + e.what());
        }
    }
    // Listeners run even when calls were skipped or failed, and outside the try above.
    _listeners.Invoke();
}

} // namespace Engine

/*
 * Keeps one process-wide table from component type and method name to a callable action, and reads
 * argument text for those actions. CheckArgument is the strict test of that text, while ToInt and
 * ToFloat never report a failure and fall back to 0.
 */
#include "engine/ui/UIActions.h"

#include <charconv>
#include <map>
#include <utility>

namespace Engine {
namespace {
std::map<std::pair<std::type_index, std::string>, UIActions::Action, std::less<>>& Table() {
    // Built on first use, because registrations run from static initialisers in other source
    // files, whose order is not fixed.
    static std::map<std::pair<std::type_index, std::string>, UIActions::Action, std::less<>> table;
    return table;
}
} // namespace

bool UIActions::Add(std::type_index type, std::string method, Action action) {
    // Registering the same type and name again replaces the earlier action.
    Table()[{type, std::move(method)}] = std::move(action);
    return true;
}

const UIActions::Action* UIActions::Find(std::type_index type, std::string_view method) {
    const auto it = Table().find(std::pair<std::type_index, std::string>{type, std::string(method)});
    return it == Table().end() ? nullptr : &it->second;
}

int UIActions::ToInt(const std::string& a) {
    int v = 0;
    std::from_chars(a.data(), a.data() + a.size(), v);
    return v;
}

float UIActions::ToFloat(const std::string& a) {
    try {
        return std::stof(a);
    } catch (...) {
        return 0.0f;
    }
}

bool UIActions::CheckArgument(const Action& action, const std::string& a, std::string& error) {
    switch (action.argument) {
    case Argument::None:
    case Argument::String:
        return true;
    case Argument::Bool:
        if (a == "true" || a == "false" || a == "1" || a == "0") return true;
        error = "expects true or false, got '" + a + "'";
        return false;
    case Argument::Int: {
        int v = 0;
        const auto r = std::from_chars(a.data(), a.data() + a.size(), v);
        // The whole text must be used up: "3" passes, "3x" stops at the x and is refused, though
        // ToInt would read it as 3.
        if (!a.empty() && r.ec == std::errc() && r.ptr == a.data() + a.size()) return true;
        error = "expects a whole number, got '" + a + "'";
        return false;
    }
    case Argument::Float: {
        try {
            size_t used = 0;
            std::stof(a, &used);
            // "0.5f" uses 3 of 4 characters and is refused; empty or out-of-range text throws and
            // ends at the same error.
            if (used == a.size()) return true;
        } catch (...) {
        }
        error = "expects a number, got '" + a + "'";
        return false;
    }
    }
    return true;
}

} // namespace Engine

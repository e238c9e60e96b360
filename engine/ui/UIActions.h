#pragma once
// Methods a scene file may name as a button's click handler. A component
// type registers the methods it offers once, in its own source file:
//
//   ENGINE_UI_ACTION(Korvane::MainMenu::MainMenuManager, "PlayButtonDown",
//                    &Korvane::MainMenu::MainMenuManager::PlayButtonDown)
//
// Methods take nothing, or one bool, int, float or string; the call's
// "argument" text is turned into that type ("true"/"false", "3", "0.5").

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <typeindex>

#include "engine/core/TypeRegistry.h"

namespace Engine {

class Component;

class UIActions {
public:
    enum class Argument { None, Bool, Int, Float, String };
    struct Action {
        Argument argument = Argument::None;
        std::function<void(Component&, const std::string&)> call;
    };

    template <class T>
    static bool Register(std::string method, void (T::*fn)()) {
        return Add(typeid(T), std::move(method), {Argument::None, [fn](Component& c, const std::string&) {
                                                      (static_cast<T&>(c).*fn)();
                                                  }});
    }
    template <class T>
    static bool Register(std::string method, void (T::*fn)(bool)) {
        return Add(typeid(T), std::move(method), {Argument::Bool, [fn](Component& c, const std::string& a) {
                                                      (static_cast<T&>(c).*fn)(ToBool(a));
                                                  }});
    }
    template <class T>
    static bool Register(std::string method, void (T::*fn)(int)) {
        return Add(typeid(T), std::move(method), {Argument::Int, [fn](Component& c, const std::string& a) {
                                                      (static_cast<T&>(c).*fn)(ToInt(a));
                                                  }});
    }
    template <class T>
    static bool Register(std::string method, void (T::*fn)(float)) {
        return Add(typeid(T), std::move(method), {Argument::Float, [fn](Component& c, const std::string& a) {
                                                      (static_cast<T&>(c).*fn)(ToFloat(a));
                                                  }});
    }
    template <class T>
    static bool Register(std::string method, void (T::*fn)(const std::string&)) {
        return Add(typeid(T), std::move(method), {Argument::String, [fn](Component& c, const std::string& a) {
                                                      (static_cast<T&>(c).*fn)(a);
                                                  }});
    }

    static const Action* Find(std::type_index type, std::string_view method);
    // Whether `argument` reads as the action's argument type; `error` says why not.
    static bool CheckArgument(const Action& action, const std::string& argument, std::string& error);

    static bool ToBool(const std::string& a) { return a == "true" || a == "1"; }
    static int ToInt(const std::string& a);
    static float ToFloat(const std::string& a);

private:
    static bool Add(std::type_index type, std::string method, Action action);
};

} // namespace Engine

#define ENGINE_UI_ACTION(T, NAME, FN)                                                                          \
    namespace {                                                                                                \
    [[maybe_unused]] const bool ENGINE_CONCAT(_engineUiAction, __LINE__) = ::Engine::UIActions::Register<T>(NAME, FN); \
    }

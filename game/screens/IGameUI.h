#pragma once
// The two calls every in-level screen answers: show it and let it take taps,
// or hide it. Screens that are shown another way (the goal page, the
// level-end screen) declare them without supporting them.

#include <stdexcept>
#include <string>

namespace Korvane {

class IGameUI {
public:
    virtual ~IGameUI() = default;
    virtual void ActivateUI() = 0;
    virtual void DeactivateUI() = 0;

protected:
    [[noreturn]] static void NotImplemented(const char* what) {
        throw std::logic_error(std::string(what) + " is not implemented");
    }
};

} // namespace Korvane

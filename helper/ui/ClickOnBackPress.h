#pragma once
// The device's back key (Escape on a desktop) presses the button on the same
// object, exactly as a tap on it would: only while a tap could reach it (its
// object shown, its canvases drawn and hearing taps). Its owner switches it
// off and on to choose which button answers the back key. One press of the
// key presses one button: a page that the press opens does not answer the
// same press.

#include <cstdint>

#include "engine/core/Component.h"

namespace GameHelper::UI {

class ClickOnBackPress : public Engine::Behaviour {
public:
    void Update() override;

    // Whether a tap could reach the button on this object now.
    bool Reachable() const;

private:
    static inline int64_t _answeredFrame = -1;
};

} // namespace GameHelper::UI

#pragma once
// The claim toggle of the bridge's reward page: while selected it shows the
// claim button and the tick and hides the close button, and the reverse
// while not. Each flip tells the page through the event hub.

#include "engine/core/GameObject.h"
#include "engine/serialize/Reflector.h"

namespace KyxSDK {

class ToogleHelper : public Engine::Behaviour {
public:
    Engine::Ref<Engine::GameObject> BtnClaim;
    Engine::Ref<Engine::GameObject> BtnClose;
    Engine::Ref<Engine::GameObject> BtnToggle;
    Engine::Ref<Engine::GameObject> ObjSign;
    bool IsSelected = false;

    void OnEnable() override;
    // The toggle button's tap.
    void OnToggleClicked();
    void Refresh();

    void Reflect(Engine::Reflector& r) override;
};

} // namespace KyxSDK

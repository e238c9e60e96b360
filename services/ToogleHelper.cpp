/*
 * Keeps one flag and switches the page's objects to match it, on enabling and after each tap.
 */
#include "services/ToogleHelper.h"

#include "engine/core/TypeRegistry.h"
#include "services/EventManager.h"

namespace KyxSDK {

void ToogleHelper::OnEnable() { Refresh(); }

void ToogleHelper::OnToggleClicked() {
    IsSelected = !IsSelected;
    Refresh();
    // Sent after Refresh, so listeners find the flag and the buttons already in their new state.
    EventManager::Instance().DispatchEvent(IsSelected ? ClientEventType::SelectVideo : ClientEventType::SelectNoVideo);
}

// An object left unset in the scene is skipped.
void ToogleHelper::Refresh() {
    if (BtnClaim) BtnClaim->SetActive(IsSelected);
    if (ObjSign) ObjSign->SetActive(IsSelected);
    if (BtnClose) BtnClose->SetActive(!IsSelected);
}

void ToogleHelper::Reflect(Engine::Reflector& r) {
    r.Field("BtnClaim", BtnClaim);
    r.Field("BtnClose", BtnClose);
    r.Field("BtnToggle", BtnToggle);
    r.Field("ObjSign", ObjSign);
    r.Field("IsSelected", IsSelected);
}

} // namespace KyxSDK

ENGINE_REGISTER_TYPE(KyxSDK::ToogleHelper, "KyxSDK::ToogleHelper")

/*
 * Deactivates the object it sits on, through an action registered under the name "DeActive" for
 * the UI to call.
 */
#include "helper/ui/HidePanel.h"

#include "engine/core/GameObject.h"
#include "engine/core/TypeRegistry.h"
#include "engine/ui/UIActions.h"

ENGINE_REGISTER_TYPE(GameHelper::UI::HidePanel, "GameHelper::UI::HidePanel")
ENGINE_UI_ACTION(GameHelper::UI::HidePanel, "DeActive", &GameHelper::UI::HidePanel::DeActive)

namespace GameHelper::UI {

void HidePanel::DeActive() { gameObject().SetActive(false); }

} // namespace GameHelper::UI

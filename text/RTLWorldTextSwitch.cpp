#include "text/RTLWorldTextSwitch.h"

#include "engine/core/GameObject.h"
#include "engine/core/TypeRegistry.h"
#include "engine/ui/RTLText.h"
#include "text/LocalizationManager.h"

namespace Tessel::MultiText {

void RTLWorldTextSwitch::Start() {
    // A world label may keep its text on a child (the label's card).
    if (auto* t = GetComponentInChildren<Engine::RTLText>(true)) {
        t->isRightToLeftText = Korvane::LocalizationManager::userLanguage == "ar";
        t->SetVerticesDirty();
    }
}

} // namespace Tessel::MultiText

ENGINE_REGISTER_TYPE(Tessel::MultiText::RTLWorldTextSwitch, "Tessel::MultiText::RTLWorldTextSwitch")

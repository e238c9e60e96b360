/*
 * Copies the language choice into the text once at Start and marks its vertices dirty so it is
 * rebuilt; without an RTLText nothing happens.
 */
#include "text/RTLTextSwitch.h"

#include "engine/core/GameObject.h"
#include "engine/core/TypeRegistry.h"
#include "engine/ui/RTLText.h"
#include "text/LocalizationManager.h"

namespace Tessel::MultiText {

void RTLTextSwitch::Start() {
    if (auto* t = GetComponent<Engine::RTLText>()) {
        t->isRightToLeftText = Korvane::LocalizationManager::userLanguage == "ar";
        t->SetVerticesDirty();
    }
}

} // namespace Tessel::MultiText

ENGINE_REGISTER_TYPE(Tessel::MultiText::RTLTextSwitch, "Tessel::MultiText::RTLTextSwitch")

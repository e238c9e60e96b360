/*
 * Reads and writes the two lists under their own field names, leaving a check of their lengths to
 * the label code.
 */
#include "text/TSTextMeshSettings.h"

#include "engine/core/TypeRegistry.h"
#include "engine/serialize/Reflector.h"

namespace Tessel::MultiText {

void TSTextMeshSettings::Reflect(Engine::Reflector& r) {
    r.Field("RTLLanguages", RTLLanguages);
    r.Field("RTLFontAssets", RTLFontAssets);
}

} // namespace Tessel::MultiText

ENGINE_REGISTER_TYPE(Tessel::MultiText::TSTextMeshSettings, "Tessel::MultiText::TSTextMeshSettings")

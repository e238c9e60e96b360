/*
 * Reflects the raycaster's one setting and registers the component under the name scenes use.
 */
#include "engine/ui/GraphicRaycaster.h"

#include "engine/core/TypeRegistry.h"
#include "engine/serialize/Reflector.h"

namespace Engine {

void GraphicRaycaster::Reflect(Reflector& r) { r.Field("ignoreTransparent", ignoreTransparent); }

ENGINE_REGISTER_TYPE(GraphicRaycaster, "Engine::UI::GraphicRaycaster")

} // namespace Engine

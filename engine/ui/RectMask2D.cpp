/*
 * Registers the mask's type name; the type reflects no fields.
 */
#include "engine/ui/RectMask2D.h"

#include "engine/core/TypeRegistry.h"

namespace Engine {
ENGINE_REGISTER_TYPE(RectMask2D, "Engine::UI::RectMask2D")
}

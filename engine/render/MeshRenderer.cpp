/*
 * Registers MeshRenderer under the name "Engine::MeshRenderer" in the type registry.
 */
#include "engine/render/MeshRenderer.h"

#include "engine/core/TypeRegistry.h"

namespace Engine {
ENGINE_REGISTER_TYPE(MeshRenderer, "Engine::MeshRenderer")
} // namespace Engine

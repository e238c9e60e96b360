/*
 * Writes a sprite's sorting order from its type: five kinds take a fixed constant, while a wave
 * marker derives its order from a neighbouring sprite. The marker reads whatever order the
 * neighbour holds at that moment, so the neighbour has to be set first.
 */
#include "game/road/SetLayerOrder.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeRegistry.h"
#include "engine/render/Renderer.h"
#include "game/level/Constant.h"

ENGINE_REGISTER_TYPE(Korvane::SetLayerOrder, "Korvane::SetLayerOrder")

namespace Korvane {

void SetLayerOrder::Reflect(Engine::Reflector& r) { r.Field("type", type); }

bool SetLayerOrder::OnValidate() {
    Engine::SpriteRenderer* sprite = GetComponent<Engine::SpriteRenderer>();
    if (!sprite) return false;
    using Order = Constant::LayerOrder;
    switch (type) {
    case SpriteType::Road: sprite->sortingOrder = Order::Road; return true;
    case SpriteType::Bridge: sprite->sortingOrder = Order::Bridge; return true;
    case SpriteType::TrafficLight_Road: sprite->sortingOrder = Order::TrafficLight_Road; return true;
    case SpriteType::TrafficLight_Bridge: sprite->sortingOrder = Order::TrafficLight_Bridge; return true;
    case SpriteType::Airplane: sprite->sortingOrder = Order::Airplane; return true;
    case SpriteType::TrafficLight_Wave: {
        // The marker sits just under the lamp drawn by the sibling before it.
        const Engine::Transform* parent = transform().parent();
        const int index = transform().GetSiblingIndex();
        // A first child has index 0 and no earlier sibling to ask for; the marker then keeps the
        // order it had.
        if (!parent || index < 1) return false;
        const Engine::SpriteRenderer* previous =
            parent->GetChild(index - 1)->gameObject().GetComponent<Engine::SpriteRenderer>();
        if (!previous) return false;
        // With the lamp at order 12 the marker gets 11.
        sprite->sortingOrder = previous->sortingOrder - 1;
        return true;
    }
    }
    // Reached only when type holds a number outside the enum, since each case returns.
    return false;
}

} // namespace Korvane

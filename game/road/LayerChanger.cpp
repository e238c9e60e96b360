/*
 * Moves a passing car, its shadow and its collisions onto the road or bridge level according to
 * the zone's roadType. The drawing orders are picked from roadType at each call, while the
 * collision layer comes from the mask stored by Start, so a later change of roadType reaches the
 * drawing but not the collisions.
 */
#include "game/road/LayerChanger.h"

#include "engine/core/GameObject.h"
#include "engine/core/TypeRegistry.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/render/Renderer.h"
#include "game/traffic/Cars.h"
#include "game/level/Constant.h"

ENGINE_REGISTER_TYPE(Korvane::LayerChanger, "Korvane::LayerChanger")

namespace Korvane {

void LayerChanger::Reflect(Engine::Reflector& r) { r.Field("roadType", roadType); }

void LayerChanger::Start() {
    // A trigger reports overlaps without blocking, so cars drive through the zone instead of
    // bumping into it.
    if (Engine::BoxCollider2D* box = GetComponent<Engine::BoxCollider2D>()) box->SetIsTrigger(true);
    CollisionLayer = roadType == RoadType::Bridge ? Constant::LayerMasks::CollisionLayer2.mask()
                                                  : Constant::LayerMasks::CollisionLayer1.mask();
}

void LayerChanger::ChangeCarLayer(Cars* c) const {
    if (!c) return;
    c->SetSortingOrder(roadType == RoadType::Bridge ? Constant::LayerOrder::Car_Bridge : Constant::LayerOrder::Car_Road);
}

void LayerChanger::ChangeShadowLayer(Engine::Renderer* shadowRenderer) const {
    if (!shadowRenderer) return;
    shadowRenderer->sortingOrder =
        roadType == RoadType::Bridge ? Constant::LayerOrder::Shadow_Bridge : Constant::LayerOrder::Shadow_Road;
}

void LayerChanger::ChangeCarCollisionLayer(Cars* c) const {
    if (!c) return;
    const int layer = LayermaskToLayer(CollisionLayer);
    // An empty mask (a project without the car layers) names no layer; the
    // car stays where it is rather than landing on an invalid one.
    if (layer < 0) return;
    c->gameObject().SetLayer(layer);
}

int LayerChanger::LayermaskToLayer(int mask) {
    int layer = -1;
    // Each shift counts one index up from -1: mask 8 goes through 4, 2 and 1 to 0 in four steps
    // and gives layer 3.
    while (mask > 0) {
        mask >>= 1;
        ++layer;
    }
    return layer;
}

} // namespace Korvane

/*
 * Writes the zone's ToggleValue into the car that enters its trigger, filtering first by tag and
 * then by component.
 */
#include "game/traffic/ChangeStopForCar.h"

#include "engine/core/GameObject.h"
#include "engine/core/TypeRegistry.h"
#include "engine/physics/Collider2D.h"
#include "engine/serialize/Reflector.h"
#include "game/traffic/Cars.h"
#include "game/level/Constant.h"

ENGINE_REGISTER_TYPE(Korvane::VehicleUtilites::ChangeStopForCar, "Korvane::VehicleUtilites::ChangeStopForCar")

namespace Korvane::VehicleUtilites {

void ChangeStopForCar::Reflect(Engine::Reflector& r) { r.Field("ToggleValue", ToggleValue); }

void ChangeStopForCar::OnTriggerEnter2D(Engine::Collider2D& other) {
    if (!other.gameObject().CompareTag(Constant::Tags::Vehicle)) return;
    // The tag does not guarantee a Cars component, so a tagged object without one is passed over.
    if (Cars* car = other.gameObject().GetComponent<Cars>()) car->ToggleStopForOtherCars(ToggleValue);
}

} // namespace Korvane::VehicleUtilites

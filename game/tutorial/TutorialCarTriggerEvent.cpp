/*
 * Turns a vehicle entering this object's trigger into a call of an event set up through
 * reflection. Other colliders are ignored, and nothing limits it to the first vehicle.
 */
#include "game/tutorial/TutorialCarTriggerEvent.h"

#include "engine/core/GameObject.h"
#include "engine/core/TypeRegistry.h"
#include "engine/physics/Collider2D.h"
#include "game/level/Constant.h"

ENGINE_REGISTER_TYPE(Korvane::Tutorial::TutorialCarTriggerEvent, "Korvane::Tutorial::TutorialCarTriggerEvent")

namespace Korvane::Tutorial {

void TutorialCarTriggerEvent::Reflect(Engine::Reflector& r) { r.Field("call", call); }

void TutorialCarTriggerEvent::OnTriggerEnter2D(Engine::Collider2D& other) {
    if (!other.gameObject().CompareTag(Constant::Tags::Vehicle)) return;
    // Either configured calls or registered listeners are enough; an event with neither is not
    // invoked.
    if (!call.calls.empty() || call.listenerCount() > 0) call.Invoke();
}

} // namespace Korvane::Tutorial

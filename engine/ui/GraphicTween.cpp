// The colour tween of interface graphics, built on the motion floor's
// generic component tween.
#include "engine/motion/Tween.h"

#include "engine/core/Object.h"
#include "engine/ui/Graphic.h"

namespace Engine {

Tween Tween::GraphicColor(Graphic* target, const Color& to, float duration) {
    const Ref<Graphic> ref(target);
    return ComponentColor(
        target, [ref] { return ref->color; }, [ref](const Color& c) { ref->color = c; }, to, duration);
}

} // namespace Engine

#include "game/level/Constant.h"

namespace Korvane {

Engine::LayerMask LayerMaskByName::mask() const {
    // Asking for the generation loads the settings on first use.
    const int generation = Engine::ProjectSettings::Generation();
    if (generation != _generation) {
        _mask = Engine::LayerMask::GetMask({_layerName});
        _generation = generation;
    }
    return _mask;
}

} // namespace Korvane

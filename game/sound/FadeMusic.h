#pragma once
// Fades one registry music entry to a volume over a duration, one frame at a
// time, in game time or real time. A new fade stops the one under way, whose
// completion callback then never runs.

#include <cstdint>
#include <functional>

#include "engine/core/Component.h"
#include "engine/core/Routine.h"

namespace Korvane {

class FadeMusic : public Engine::Behaviour {
public:
    using Callback = std::function<void()>;

    void StartFade(int32_t id, float finalVolume, float duration, Callback onCompletedCallback = nullptr,
                   bool ignoreTimeScale = false);

private:
    static Engine::Routine Fade(int32_t id, float finalVolume, float duration, Callback onCompletedCallback,
                                bool ignoreTimeScale);
};

} // namespace Korvane

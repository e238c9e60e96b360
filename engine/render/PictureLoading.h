#pragma once
// What the renderer and the full-screen cover tell each other about pictures
// still being decoded.
//
// While the cover hides the whole screen, the renderer need not stop a frame
// to decode the pictures the scene underneath lacks: it decodes them on
// background threads and goes on drawing (placeholders, unseen). The cover,
// for its part, stays up while such decoding is under way, so the scene comes
// into view whole, and no frame of the switch waits for the rasteriser.

#include <atomic>
#include <cstdint>
#include <limits>

#include "engine/core/Time.h"

namespace Engine {

class PictureLoading {
public:
    // The cover says whether it hides the whole screen. Said at the end of a
    // frame it holds for the next one too; a cover that is gone without
    // saying so stops counting after that.
    static void SetScreenCovered(bool covered) {
        _coveredAt.store(covered ? Time::frameCount() : NotCovered, std::memory_order_relaxed);
    }
    static bool ScreenCovered() {
        const int64_t at = _coveredAt.load(std::memory_order_relaxed);
        return at != NotCovered && Time::frameCount() - at <= 1;
    }

    // Batches of pictures being decoded in the background (the renderer's count).
    static void BackgroundBatchStarted() { _batches.fetch_add(1, std::memory_order_relaxed); }
    static void BackgroundBatchEnded() { _batches.fetch_sub(1, std::memory_order_relaxed); }
    static bool Decoding() { return _batches.load(std::memory_order_relaxed) > 0; }

private:
    static constexpr int64_t NotCovered = std::numeric_limits<int64_t>::min();
    static inline std::atomic<int64_t> _coveredAt{NotCovered};
    static inline std::atomic<int> _batches{0};
};

} // namespace Engine

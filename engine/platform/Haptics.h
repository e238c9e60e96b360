#pragma once
// Short haptic pulses of four kinds. On a desktop the first haptic device
// (a rumble pad, or a game controller that can rumble) plays them, in the
// window program; where a
// platform has its own vibrator (the Android services bridge), it installs
// a back end that takes every pulse instead. With neither, a request is a
// no-op that is logged once.
//
// Callers decide whether to ask (the game's "vibrate" switch); this facility
// never falls back to anything else.

#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

namespace Engine {

class Haptics {
public:
    enum class Kind { Selection, Failure, LightImpact, HeavyImpact };

    // Length and strength (0..1) of one pulse of a kind.
    struct Pulse {
        uint32_t Milliseconds;
        float Strength;
    };
    static Pulse PulseOf(Kind kind);
    static std::string_view KindName(Kind kind);

    // One pulse of `kind`.
    static void Request(Kind kind);

    // A platform's own vibrator; an empty function returns to SDL's devices.
    using Backend = std::function<void(Kind kind, const Pulse& pulse)>;
    static void SetBackend(Backend backend);

    // Every pulse requested since the start or the last clear, oldest first
    // (tests, the bot, the record of a run).
    static const std::vector<Kind>& Requested();
    static void ClearRequested();

private:
    // Plays a pulse on the system's haptic device; false when there is none.
    // SDL's rumble devices in the window program (HapticsSdl.cpp); the
    // headless program has no device (HapticsHeadless.cpp).
    static bool SystemPlay(const Pulse& pulse);
};

} // namespace Engine

/*
 * Plays pulses through SDL on one device, picked at the first pulse and held open afterwards.
 * Probe prefers a haptic device and turns to game controllers only when it found none. SystemPlay
 * uses whichever handle was set and answers false when both are null.
 */
#include "engine/platform/Haptics.h"

#include <string>

#include <SDL.h>

#include "engine/core/Log.h"

namespace Engine {
namespace {

struct RumbleDevice {
    bool probed = false;
    SDL_Haptic* haptic = nullptr;
    SDL_GameController* controller = nullptr;
};

// Looks for a rumble device once; a device plugged in later is not seen.
RumbleDevice& Probe() {
    static RumbleDevice s;
    if (s.probed) return s;
    // Set before the search, so a failed SDL start is remembered too and not tried again at each
    // pulse.
    s.probed = true;
    if (SDL_InitSubSystem(SDL_INIT_HAPTIC | SDL_INIT_GAMECONTROLLER) != 0) return s;
    for (int i = 0; i < SDL_NumHaptics() && !s.haptic; ++i) {
        SDL_Haptic* h = SDL_HapticOpen(i);
        if (!h) continue;
        // SDL_HapticRumblePlay needs a successful SDL_HapticRumbleInit first, so a device that
        // fails either check is closed and the search goes on.
        if (SDL_HapticRumbleSupported(h) == SDL_TRUE && SDL_HapticRumbleInit(h) == 0) {
            s.haptic = h;
            Log::Info(std::string("Haptics: pulses play on '") + (SDL_HapticName(i) ? SDL_HapticName(i) : "?") + "'");
        } else {
            SDL_HapticClose(h);
        }
    }
    for (int i = 0; i < SDL_NumJoysticks() && !s.haptic && !s.controller; ++i) {
        if (!SDL_IsGameController(i)) continue;
        SDL_GameController* c = SDL_GameControllerOpen(i);
        if (!c) continue;
        if (SDL_GameControllerHasRumble(c) == SDL_TRUE) s.controller = c;
        else SDL_GameControllerClose(c);
    }
    if (!s.haptic && s.controller) Log::Info(std::string("Haptics: pulses play on the controller '") + (SDL_GameControllerName(s.controller) ? SDL_GameControllerName(s.controller) : "?") + "'");
    return s;
}

} // namespace

bool Haptics::SystemPlay(const Pulse& pulse) {
    RumbleDevice& s = Probe();
    if (s.haptic) {
        SDL_HapticRumblePlay(s.haptic, pulse.Strength, pulse.Milliseconds);
        return true;
    }
    if (s.controller) {
        // Scales 0..1 to SDL's 16-bit motor range: 0.25 becomes 16383 and 1.0 becomes 65535. A
        // strength above 1 would not fit.
        const auto strength = static_cast<Uint16>(pulse.Strength * 0xFFFF);
        SDL_GameControllerRumble(s.controller, strength, strength, pulse.Milliseconds);
        return true;
    }
    return false;
}

} // namespace Engine

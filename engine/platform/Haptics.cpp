#include "engine/platform/Haptics.h"

#include <string>

#include <SDL.h>

#include "engine/core/Log.h"

namespace Engine {
namespace {

struct HapticState {
    bool probed = false;
    SDL_Haptic* haptic = nullptr;
    SDL_GameController* controller = nullptr;
    bool noDeviceLogged = false;
    Haptics::Backend backend;
    std::vector<Haptics::Kind> requested;
};

HapticState& State() {
    static HapticState state;
    return state;
}

// Looks for a rumble device once; a device plugged in later is not seen.
void Probe(HapticState& s) {
    if (s.probed) return;
    s.probed = true;
    if (SDL_InitSubSystem(SDL_INIT_HAPTIC | SDL_INIT_GAMECONTROLLER) != 0) return;
    for (int i = 0; i < SDL_NumHaptics() && !s.haptic; ++i) {
        SDL_Haptic* h = SDL_HapticOpen(i);
        if (!h) continue;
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
}

} // namespace

Haptics::Pulse Haptics::PulseOf(Kind kind) {
    switch (kind) {
    case Kind::Selection: return {10, 0.25f};
    case Kind::LightImpact: return {20, 0.4f};
    case Kind::Failure: return {120, 0.8f};
    case Kind::HeavyImpact: return {60, 1.0f};
    }
    return {0, 0.0f};
}

std::string_view Haptics::KindName(Kind kind) {
    switch (kind) {
    case Kind::Selection: return "Selection";
    case Kind::Failure: return "Failure";
    case Kind::LightImpact: return "LightImpact";
    case Kind::HeavyImpact: return "HeavyImpact";
    }
    return "?";
}

void Haptics::Request(Kind kind) {
    HapticState& s = State();
    s.requested.push_back(kind);
    const Pulse pulse = PulseOf(kind);
    if (s.backend) {
        s.backend(kind, pulse);
        return;
    }
    Probe(s);
    if (s.haptic) {
        SDL_HapticRumblePlay(s.haptic, pulse.Strength, pulse.Milliseconds);
    } else if (s.controller) {
        const auto strength = static_cast<Uint16>(pulse.Strength * 0xFFFF);
        SDL_GameControllerRumble(s.controller, strength, strength, pulse.Milliseconds);
    } else if (!s.noDeviceLogged) {
        s.noDeviceLogged = true;
        Log::Info("Haptics: no haptic device; haptic pulses are ignored");
    }
}

void Haptics::SetBackend(Backend backend) { State().backend = std::move(backend); }

const std::vector<Haptics::Kind>& Haptics::Requested() { return State().requested; }

void Haptics::ClearRequested() { State().requested.clear(); }

} // namespace Engine

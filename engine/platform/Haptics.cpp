/*
 * Notes each requested pulse and passes it to one player: the installed back end, or SystemPlay
 * when there is none. The record, the back end and the logged-once flag sit in one static state.
 * Nothing locks that state, so calls must not overlap between threads.
 */
#include "engine/platform/Haptics.h"

#include <string>

#include "engine/core/Log.h"

namespace Engine {
namespace {

struct HapticState {
    bool noDeviceLogged = false;
    Haptics::Backend backend;
    std::vector<Haptics::Kind> requested;
};

HapticState& State() {
    static HapticState state;
    return state;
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
    // Recorded before a player is chosen, so the list also holds pulses that no device played.
    s.requested.push_back(kind);
    const Pulse pulse = PulseOf(kind);
    if (s.backend) {
        s.backend(kind, pulse);
        return;
    }
    if (!SystemPlay(pulse) && !s.noDeviceLogged) {
        s.noDeviceLogged = true;
        Log::Info("Haptics: no haptic device; haptic pulses are ignored");
    }
}

void Haptics::SetBackend(Backend backend) { State().backend = std::move(backend); }

// The reference is to the live list: a later Request or ClearRequested changes it and can
// invalidate iterators.
const std::vector<Haptics::Kind>& Haptics::Requested() { return State().requested; }

void Haptics::ClearRequested() { State().requested.clear(); }

} // namespace Engine

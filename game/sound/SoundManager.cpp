#include "game/sound/SoundManager.h"

#include <utility>

#include "engine/core/GameObject.h"
#include "engine/core/TypeRegistry.h"
#include "game/traffic/Cars.h"
#include "game/progress/StoredPreferences.h"

ENGINE_REGISTER_TYPE(Korvane::SoundManager, "Korvane::SoundManager")

namespace Korvane {
namespace {

using SavedData::StoredPreferences;

const char* TrueFalse(bool value) { return value ? "true" : "false"; }

std::string CarName(const Cars& car) { return car.gameObject().name(); }

} // namespace

std::string SoundManager::SoundEvent::ToString() const { return Args.empty() ? Name : Name + "(" + Args + ")"; }

float SoundManager::GlobalVolume() {
    // The stored switch decides the volume the first time anyone asks.
    if (!_volumeRead) {
        _volumeRead = true;
        _globalVolume = StoredPreferences::ReadSound() == 0 ? 0.0f : 1.0f;
    }
    return _globalVolume;
}

bool SoundManager::Muted() { return GlobalVolume() == 0.0f; }

void SoundManager::SetMuted(bool value) {
    if (value) Mute();
    else UnMute();
}

void SoundManager::Mute() {
    _volumeRead = true;
    _globalVolume = 0.0f;
    StoredPreferences::WriteSound(false);
}

void SoundManager::UnMute() {
    _volumeRead = true;
    _globalVolume = 1.0f;
    StoredPreferences::WriteSound(true);
}

void SoundManager::Start() { Vibrate = StoredPreferences::ReadVibrate(); }

void SoundManager::Record(std::string_view name, std::string args) {
    if (_events.size() >= MaxRecordedEvents) _events.pop_front();
    _events.push_back({std::string(name), std::move(args)});
    // Counted by its name and, with arguments, by its full form too.
    ++_counts[std::string(name)];
    if (!_events.back().Args.empty()) ++_counts[_events.back().ToString()];
}

std::vector<std::string> SoundManager::EventNames() const {
    std::vector<std::string> names;
    names.reserve(_events.size());
    for (const SoundEvent& e : _events) names.push_back(e.ToString());
    return names;
}

int SoundManager::Count(std::string_view name) const {
    const auto it = _counts.find(name);
    return it == _counts.end() ? 0 : it->second;
}

void SoundManager::ClearEvents() {
    _events.clear();
    _counts.clear();
}

void SoundManager::OnMainMenuStart() { Record("OnMainMenuStart"); }
void SoundManager::OnGoalScreen() { Record("OnGoalScreen"); }
void SoundManager::OnTutorial() { Record("OnTutorial"); }
void SoundManager::OnLevelStart() { Record("OnLevelStart"); }
void SoundManager::OnChaosMode() { Record("OnChaosMode"); }
void SoundManager::OnGamePause() { Record("OnGamePause"); }
void SoundManager::OnGameUnPause() { Record("OnGameUnPause"); }
void SoundManager::OnEndScreen() { Record("OnEndScreen"); }
void SoundManager::OnGameCompletePage() { Record("OnGameCompletePage"); }

void SoundManager::OnCarReachedEnd() { Record("OnCarReachedEnd"); }
void SoundManager::OnWaitTimer() { Record("OnWaitTimer"); }
void SoundManager::OnCarAngry() { Record("OnCarAngry"); }
void SoundManager::OnCarCrash() { Record("OnCarCrash"); }
void SoundManager::OnCrashedCarClean() { Record("OnCrashedCarClean"); }

void SoundManager::OnCarEnter(bool white) {
    Record("OnCarEnter", TrueFalse(white));
    if (white) OnCarWhiteEnter();
}

void SoundManager::OnCarWhiteEnter() { Record("OnCarWhiteEnter"); }
void SoundManager::OnCarWhitePass() { Record("OnCarWhitePass"); }

void SoundManager::OnPoliceCarMove(Cars* policeCar) {
    // The siren belongs to one car; the record names which one.
    Record("OnPoliceCarMove", policeCar ? CarName(*policeCar) : std::string("none"));
}

void SoundManager::OnPoliceCarHit() { Record("OnPoliceCarHit"); }

void SoundManager::OnGreenLight() { Record("OnGreenLight"); }
void SoundManager::OnYellowLight() { Record("OnYellowLight"); }
void SoundManager::OnRedLight() { Record("OnRedLight"); }
void SoundManager::OnTrainMove() { Record("OnTrainMove"); }
void SoundManager::OnTrainHit() { Record("OnTrainHit"); }
void SoundManager::OnTramMove() { Record("OnTramMove"); }
void SoundManager::OnTramHit() { Record("OnTramHit"); }
void SoundManager::OnLongTrainMove() { Record("OnLongTrainMove"); }
void SoundManager::OnPlaneMove() { Record("OnPlaneMove"); }
void SoundManager::OnPlaneHit() { Record("OnPlaneHit"); }

void SoundManager::PlayUIForward() { Record("PlayUIForward"); }
void SoundManager::PlayUIBackward() { Record("PlayUIBackward"); }

void SoundManager::PlayAtLevelEnd(EndGameInfo::EndGameStatus status) {
    Record("PlayAtLevelEnd", EndGameInfo::StatusName(status));
}

void SoundManager::PlayStar(bool yes) { Record("PlayStar", TrueFalse(yes)); }
void SoundManager::PlayRHStar(bool yes) { Record("PlayRHStar", TrueFalse(yes)); }
void SoundManager::PlayRushHourUnlocked() { Record("PlayRushHourUnlocked"); }

} // namespace Korvane

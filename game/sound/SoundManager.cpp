/*
 * Turns game events into sounds, haptics and a record. A handler such as OnCarCrash first calls
 * Record, may then ask for a haptic, and hands its clip to Play, which resolves it and passes it
 * to the registry that does the playing. Two lasting tracks, the music and the ambiance, are kept
 * as registry ids in static slots, where -1 means none; SlotKey empties both when the registry has
 * changed, so it must run before a slot is used. Mute and UnMute write the sound switch to the
 * registry and to the stored preferences.
 */
#include "game/sound/SoundManager.h"

#include <utility>

#include "engine/audio/AudioListener.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/TypeRegistry.h"
#include "engine/serialize/Reflector.h"
#include "game/progress/StoredPreferences.h"
#include "game/sound/FadeMusic.h"
#include "game/traffic/Cars.h"
#include "helper/sound/SoundManager.h"

ENGINE_REGISTER_TYPE(Korvane::SoundManager, "Korvane::SoundManager")

namespace Korvane {
namespace {

using Registry = GameHelper::Sound::SoundManager;
using GameHelper::Sound::GameSoundType;
using SavedData::StoredPreferences;
using HapticKind = Engine::Haptics::Kind;

const char* TrueFalse(bool value) { return value ? "true" : "false"; }

std::string CarName(const Cars& car) { return car.gameObject().name(); }

// Fades of the game's own pages.
constexpr float GoalScreenFade = 5.0f;
// These lengths are in seconds and reach the faders as their duration.
constexpr float TutorialFade = 2.0f;
constexpr float EndScreenFade = 3.0f;
constexpr float MainMenuFade = 4.0f;
// A music louder than this counts as already at full volume in the menu.
constexpr float MenuFullVolume = 0.95f;

} // namespace

// The name "OnCarEnter" with the argument "true" gives OnCarEnter(true); without arguments the
// name stands alone.
std::string SoundManager::SoundEvent::ToString() const { return Args.empty() ? Name : Name + "(" + Args + ")"; }

// ---- Static switches --------------------------------------------------------

float SoundManager::GlobalVolume() {
    // The registry reads the stored switch when it is made; without a world
    // to make it in, the stored switch answers directly.
    if (Engine::Runtime::HasCurrent()) return Registry::Instance()->GlobalVolume();
    // With no registry to have set the listener, it is first brought in line with the stored
    // switch: 0 gives volume 0, every other value gives 1. If a registry exists, the listener is
    // only read.
    if (!Registry::Existing()) Engine::AudioListener::SetVolume(StoredPreferences::ReadSound() == 0 ? 0.0f : 1.0f);
    return Engine::AudioListener::volume();
}

// An exact comparison is enough, since Mute writes exactly 0; a volume of 0.01 does not count as
// muted.
bool SoundManager::Muted() { return GlobalVolume() == 0.0f; }

void SoundManager::SetMuted(bool value) {
    if (value) Mute();
    else UnMute();
}

void SoundManager::Mute() {
    GlobalVolume(); // the registry first, so it cannot undo the switch when it wakes
    Registry::SetGlobalVolume(0.0f);
    StoredPreferences::WriteSound(false);
}

// Goes back to full volume, whatever the volume was before Mute. GlobalVolume is called first for
// the same reason as there.
void SoundManager::UnMute() {
    GlobalVolume();
    Registry::SetGlobalVolume(1.0f);
    StoredPreferences::WriteSound(true);
}

// Gives the audio behind a clip field, or null with a log line when there is none. Callers test
// the result, so a missing clip costs only its sound and the event goes on. The field name serves
// only the log.
std::shared_ptr<Engine::AudioClip> SoundManager::Resolve(const Clip& clip, std::string_view field) {
    std::shared_ptr<Engine::AudioClip> resolved = clip.shared();
    if (!resolved) {
        Engine::Log::Info("Sound Manager:: " + std::string(field) +
                          (clip.path().empty() ? std::string(" has no clip") : " clip '" + clip.path() + "' is missing") +
                          "; nothing plays.");
    }
    return resolved;
}

void SoundManager::PlaySound(const Clip& clip) { PlaySound(clip, 1.0f); }

void SoundManager::PlaySound(const Clip& clip, float volume) {
    if (auto c = Resolve(clip, "PlaySound")) Registry::Instance()->PlaySound(c, volume);
}

void SoundManager::PlaySound(Engine::GameObject* attachTo, const Clip& clip, float volume, bool loop) {
    if (auto c = Resolve(clip, "PlaySound")) Registry::Instance()->PlaySound(attachTo, c, volume, loop);
}

// ---- Life -------------------------------------------------------------------

void SoundManager::Awake() {
    Init();
    // Decoded now, so that no event waits for a file.
    for (const auto& [name, clip] : ClipFields()) clip->shared();
}

// Gives the registry the player's stored choice, which Haptic asks for at each event.
void SoundManager::Start() { Registry::Instance()->SetVibrate(StoredPreferences::ReadVibrate()); }

void SoundManager::Reflect(Engine::Reflector& r) {
    r.Field("Music", Music);
    r.Field("MusicVolume", MusicVolume);
    r.Field("AmbianceMusic", AmbianceMusic);
    r.Field("ChaosModeMusic", ChaosModeMusic);
    r.Field("AmbianceVolume", AmbianceVolume);
    r.Field("AmbianceFadeDuration", AmbianceFadeDuration);
    r.Field("Status_Timer", Status_Timer);
    r.Field("Status_Complete", Status_Complete);
    r.Field("Status_Crash_Clean", Status_Crash_Clean);
    r.Field("Status_Crash", Status_Crash);
    r.Field("Status_Angry", Status_Angry);
    r.Field("TrafficLight_Green", TrafficLight_Green);
    r.Field("TrafficLight_Yellow", TrafficLight_Yellow);
    r.Field("TrafficLight_Red", TrafficLight_Red);
    r.Field("Car_White_Enter", Car_White_Enter);
    r.Field("Car_Black_Enter", Car_Black_Enter);
    r.Field("Car_White_Move", Car_White_Move);
    r.Field("Car_Police", Car_Police);
    r.Field("Car_Police_Crash", Car_Police_Crash);
    r.Field("Vehicle_Train", Vehicle_Train);
    r.Field("Vehicle_Train_Hit", Vehicle_Train_Hit);
    r.Field("Vehicle_Long_Train", Vehicle_Long_Train);
    r.Field("Vehicle_Tram", Vehicle_Tram);
    r.Field("Vehicle_Tram_Hit", Vehicle_Tram_Hit);
    r.Field("Vehicle_Plane", Vehicle_Plane);
    r.Field("Vehicle_Plane_Hit", Vehicle_Plane_Hit);
    r.Field("UIForward", UIForward);
    r.Field("UIBackward", UIBackward);
    r.Field("Success", Success);
    r.Field("Failure", Failure);
    r.Field("StarYes", StarYes);
    r.Field("StarRHYes", StarRHYes);
    r.Field("StarNo", StarNo);
    r.Field("RushHourUnlocked", RushHourUnlocked);
    r.Field("GameComplete", GameComplete);
    if (r.loading()) {
        // Equal limits pass and make a track of one fixed volume; only a reversed pair fails the
        // load.
        if (MusicVolume.Maximum < MusicVolume.Minimum) r.Fail("MusicVolume: Maximum is below Minimum");
        if (AmbianceVolume.Maximum < AmbianceVolume.Minimum) r.Fail("AmbianceVolume: Maximum is below Minimum");
        // 0 is allowed, because a fade of that length jumps straight to its final volume.
        if (AmbianceFadeDuration < 0.0f) r.Fail("AmbianceFadeDuration: a fade cannot last less than 0 s");
    }
}

// Pairs each clip with its field name, and list entries with their index too, as in
// Status_Crash[1]. The pointers lead into this object, so they hold only while it lives and its
// two lists are not resized. Awake loads through this list, so a new clip field has to be added
// here to be decoded early.
std::vector<std::pair<std::string, const SoundManager::Clip*>> SoundManager::ClipFields() const {
    std::vector<std::pair<std::string, const Clip*>> out = {
        {"Music", &Music}, {"AmbianceMusic", &AmbianceMusic}, {"ChaosModeMusic", &ChaosModeMusic},
        {"Status_Timer", &Status_Timer}, {"Status_Complete", &Status_Complete},
        {"Status_Crash_Clean", &Status_Crash_Clean},
    };
    for (size_t i = 0; i < Status_Crash.size(); ++i) out.push_back({"Status_Crash[" + std::to_string(i) + "]", &Status_Crash[i]});
    for (size_t i = 0; i < Status_Angry.size(); ++i) out.push_back({"Status_Angry[" + std::to_string(i) + "]", &Status_Angry[i]});
    const std::pair<std::string, const Clip*> rest[] = {
        {"TrafficLight_Green", &TrafficLight_Green}, {"TrafficLight_Yellow", &TrafficLight_Yellow},
        {"TrafficLight_Red", &TrafficLight_Red}, {"Car_White_Enter", &Car_White_Enter},
        {"Car_Black_Enter", &Car_Black_Enter}, {"Car_White_Move", &Car_White_Move}, {"Car_Police", &Car_Police},
        {"Car_Police_Crash", &Car_Police_Crash}, {"Vehicle_Train", &Vehicle_Train},
        {"Vehicle_Train_Hit", &Vehicle_Train_Hit}, {"Vehicle_Long_Train", &Vehicle_Long_Train},
        {"Vehicle_Tram", &Vehicle_Tram}, {"Vehicle_Tram_Hit", &Vehicle_Tram_Hit}, {"Vehicle_Plane", &Vehicle_Plane},
        {"Vehicle_Plane_Hit", &Vehicle_Plane_Hit}, {"UIForward", &UIForward}, {"UIBackward", &UIBackward},
        {"Success", &Success}, {"Failure", &Failure}, {"StarYes", &StarYes}, {"StarRHYes", &StarRHYes},
        {"StarNo", &StarNo}, {"RushHourUnlocked", &RushHourUnlocked}, {"GameComplete", &GameComplete},
    };
    for (const auto& r : rest) out.push_back(r);
    return out;
}

// ---- Record -----------------------------------------------------------------

void SoundManager::Record(std::string_view name, std::string args) {
    // The list is bounded by dropping its oldest entry. The counts are not lowered with it, so
    // Count covers everything since the last ClearEvents, while EventNames shows only the latest
    // events.
    if (_events.size() >= MaxRecordedEvents) _events.pop_front();
    _events.push_back({std::string(name), std::move(args)});
    // Counted by its name and, with arguments, by its full form too.
    ++_counts[std::string(name)];
    // Without arguments both forms are the same text, so this test keeps such an event from being
    // counted twice.
    if (!_events.back().Args.empty()) ++_counts[_events.back().ToString()];
}

std::vector<std::string> SoundManager::EventNames() const {
    std::vector<std::string> names;
    names.reserve(_events.size());
    for (const SoundEvent& e : _events) names.push_back(e.ToString());
    return names;
}

// A name that was never recorded gives 0. Both forms work: OnCarEnter counts all cars,
// OnCarEnter(true) only the white ones.
int SoundManager::Count(std::string_view name) const {
    const auto it = _counts.find(name);
    return it == _counts.end() ? 0 : it->second;
}

void SoundManager::ClearEvents() {
    _events.clear();
    _counts.clear();
}

// ---- Playing ----------------------------------------------------------------

void SoundManager::Play(const Clip& clip, std::string_view field) {
    if (auto c = Resolve(clip, field)) Registry::Instance()->PlaySound(c, 1.0f);
}

void SoundManager::PlayRandom(const std::vector<Clip>& clips, std::string_view field) {
    // An empty list is a mistake of the scene: it is reported and the event
    // goes on silently, so the crash or the anger still happens.
    if (clips.empty()) {
        Engine::Log::Warning("Sound Manager:: " + std::string(field) + " holds no clip; nothing plays.");
        return;
    }
    // If the picked clip is missing, the log names the list and not the entry.
    Play(GameHelper::Helper::SelectRandom(clips), field);
}

void SoundManager::Haptic(HapticKind kind) {
    // Asked at each event, so a switch changed on the pause page holds from the next haptic on.
    if (Registry::Instance()->Vibrate()) Engine::Haptics::Request(kind);
}

// ---- Slots ------------------------------------------------------------------

int32_t& SoundManager::SlotKey(int32_t& slot) {
    // An id means something only to the registry that gave it. When the registry's instance id
    // differs from the one noted, both slots go back to -1, so that no old id reaches a new
    // registry; having no registry counts as 0. The slot is returned by reference, which lets
    // StartSlot and StopMusic write to it.
    const Registry* registry = Registry::Existing();
    const int64_t id = registry ? registry->GetInstanceID() : 0;
    if (id != _slotsRegistry) {
        _slotsRegistry = id;
        _bg = -1;
        _ambiance = -1;
    }
    return slot;
}

void SoundManager::StartSlot(int32_t& slot, const Clip& clip, const Range& volume, std::string_view field) {
    // Fetched before SlotKey compares ids. A key stored while the noted id was still 0 would be
    // thrown away by the next SlotKey call.
    Registry* registry = Registry::Instance();
    int32_t& key = SlotKey(slot);
    // An empty slot starts the clip at the maximum volume. If the clip is missing the slot stays
    // at -1, and the next call tries again.
    if (key == -1) {
        if (auto c = Resolve(clip, field)) key = registry->PlayMusic(c, volume.Maximum, true, true);
        return;
    }
    // A filled slot keeps the track it has, without looking at the clip: it is resumed if paused,
    // and its volume is raised but not lowered. With a maximum of 0.8, a track at 0.3 goes to 0.8
    // at once and one at 0.9 stays there.
    if (IsPaused(key)) ResumeMusic(key);
    if (GetMusicVolume(key) < volume.Maximum) SetMusicVolume(key, volume.Maximum);
}

// An empty slot is only logged, here and in the resume, restart and volume calls below, so an
// event may address a track that was never started.
void SoundManager::PauseMusic(int32_t id) {
    if (id == -1) Engine::Log::Info("Sound Manager:: Music tring to pause has not been played yet.");
    else Registry::Instance()->PauseMusic(id);
}

void SoundManager::ResumeMusic(int32_t id) {
    if (id == -1) Engine::Log::Info("Sound Manager:: Music tring to resume has not been played yet.");
    else Registry::Instance()->ResumeMusic(id);
}

void SoundManager::RestartMusic(int32_t id) {
    if (id == -1) Engine::Log::Info("Sound Manager:: Music tring to restart has not been played yet.");
    else Registry::Instance()->RestartMusic(id);
}

// Takes the id by reference in order to empty the slot. Otherwise the next StartSlot would take
// the stopped track for a live one and start nothing.
void SoundManager::StopMusic(int32_t& id) {
    if (id == -1) return;
    Registry::Instance()->StopMusic(id);
    id = -1;
}

bool SoundManager::IsPaused(int32_t id) {
    if (id == -1) {
        Engine::Log::Info("Sound Manager:: Music has not been played yet.\nReturning False");
        return false;
    }
    return Registry::Instance()->IsPaused(id, GameSoundType::Music);
}

void SoundManager::SetMusicVolume(int32_t id, float volume) {
    if (id == -1) Engine::Log::Info("Sound Manager:: Music has not been played yet. Cannot SetVolume");
    else Registry::Instance()->SetVolume(volume, id, GameSoundType::Music);
}

float SoundManager::GetMusicVolume(int32_t id) {
    if (id == -1) {
        Engine::Log::Info("Sound Manager:: Music has not been played yet. Thus cannot GetVolume, returning 0.");
        return 0.0f;
    }
    return Registry::Instance()->GetVolume(id, GameSoundType::Music);
}

FadeMusic& SoundManager::Fader(Engine::Ref<Korvane::FadeMusic>& fader) {
    // Each track has a fader of its own, added on first use. StartFade stops every routine on its
    // component, so with a shared fader an ambiance fade would cut off a music fade.
    if (!fader) fader = gameObject().AddComponent<Korvane::FadeMusic>();
    return *fader;
}

void SoundManager::StartMusic() { StartSlot(_bg, Music, MusicVolume, "Music"); }
void SoundManager::PauseMusic() { PauseMusic(SlotKey(_bg)); }
void SoundManager::ResumeMusic() { ResumeMusic(SlotKey(_bg)); }
void SoundManager::RestartMusic() { RestartMusic(SlotKey(_bg)); }
void SoundManager::StopMusic() { StopMusic(SlotKey(_bg)); }
bool SoundManager::IsMusicPaused() { return IsPaused(SlotKey(_bg)); }
// SlotKey runs first and brings _bg up to date, so the second read is current. The test for -1
// also avoids the log line that IsPaused writes for an empty slot.
bool SoundManager::IsMusicPlaying() { return SlotKey(_bg) != -1 && !IsPaused(_bg); }
void SoundManager::SetMusicVolume(float volume) { SetMusicVolume(SlotKey(_bg), volume); }
float SoundManager::GetMusicVolume() { return GetMusicVolume(SlotKey(_bg)); }

void SoundManager::FadeMusic(float finalVolume, float duration, Callback onCompletedCallback, bool ignoreTimeScale) {
    const int32_t key = SlotKey(_bg);
    // Without a track there is nothing to fade, and the callback is dropped without being called.
    if (key == -1) return;
    Fader(_bgFader).StartFade(key, finalVolume, duration, std::move(onCompletedCallback), ignoreTimeScale);
}

void SoundManager::FadeInMusic(float duration, bool ignoreTimeScale) {
    FadeMusic(MusicVolume.Maximum, duration, nullptr, ignoreTimeScale);
}

void SoundManager::FadeOutMusic(float duration, bool ignoreTimeScale) {
    FadeMusic(MusicVolume.Minimum, duration, nullptr, ignoreTimeScale);
}

void SoundManager::FadeOutAndStopMusic(float duration, bool ignoreTimeScale) {
    // The slot is looked up when the fade ends, not when it starts. If the registry has been
    // replaced by then, SlotKey gives -1 and the stop does nothing.
    FadeMusic(MusicVolume.Minimum, duration, [] { StopMusic(SlotKey(_bg)); }, ignoreTimeScale);
}

void SoundManager::FadeOutAndPauseMusic(float duration, bool ignoreTimeScale) {
    FadeMusic(MusicVolume.Minimum, duration, [] { PauseMusic(SlotKey(_bg)); }, ignoreTimeScale);
}

void SoundManager::StartAmbiance() { StartSlot(_ambiance, AmbianceMusic, AmbianceVolume, "AmbianceMusic"); }
// Shares the slot and the volume range of the ambiance, so the ambiance calls for pausing, fading
// and stopping act on this music too.
void SoundManager::StartChaosMusic() { StartSlot(_ambiance, ChaosModeMusic, AmbianceVolume, "ChaosModeMusic"); }
void SoundManager::PauseAmbiance() { PauseMusic(SlotKey(_ambiance)); }
void SoundManager::ResumeAmbiance() { ResumeMusic(SlotKey(_ambiance)); }
void SoundManager::StopAmbiance() { StopMusic(SlotKey(_ambiance)); }

void SoundManager::FadeAmbiance(float finalVolume, float duration, Callback onCompletedCallback) {
    const int32_t key = SlotKey(_ambiance);
    if (key == -1) return;
    Fader(_ambianceFader).StartFade(key, finalVolume, duration, std::move(onCompletedCallback), false);
}

void SoundManager::FadeInAmbiance() { FadeAmbiance(AmbianceVolume.Maximum, AmbianceFadeDuration); }
void SoundManager::FadeOutAmbiance() { FadeAmbiance(AmbianceVolume.Minimum, AmbianceFadeDuration); }
void SoundManager::FadeOutAndStopAmbiance() {
    FadeAmbiance(AmbianceVolume.Minimum, AmbianceFadeDuration, [] { StopMusic(SlotKey(_ambiance)); });
}

void SoundManager::StopAllSounds() { Registry::Instance()->StopAllSounds(); }
void SoundManager::PauseAllSounds() { Registry::Instance()->PauseAllSounds(); }
void SoundManager::ResumeAllSounds() { Registry::Instance()->ResumeAllSounds(); }

// ---- Menus and level flow -----------------------------------------------------

void SoundManager::OnMainMenuStart() {
    Record("OnMainMenuStart");
    StopAmbiance();
    // Paused is asked first, because IsMusicPlaying is false both for a paused track and for an
    // empty slot. A paused track begins again from its start and climbs from the volume it was
    // paused at.
    if (IsMusicPaused()) {
        RestartMusic();
        FadeMusic(MusicVolume.Maximum, MainMenuFade);
    } else if (!IsMusicPlaying()) {
        StartMusic();
        // StartMusic begins at the maximum volume, so it is set to 0 here to give the fade
        // something to climb.
        SetMusicVolume(0.0f);
        FadeMusic(MusicVolume.Maximum, MainMenuFade);
    } else if (GetMusicVolume() < MenuFullVolume) {
        // A track that is playing low, say at 0.5, rises from there over 4 seconds. At 0.95 or
        // more it is left alone.
        FadeMusic(MusicVolume.Maximum, MainMenuFade);
    }
}

// StartMusic makes sure that a track is running, which then fades for 5 seconds in real time, so
// the fade goes on even while game time stands still. The track ends paused but keeps its slot, so
// OnEndScreen can resume it.
void SoundManager::OnGoalScreen() {
    Record("OnGoalScreen");
    StartMusic();
    FadeOutAndPauseMusic(GoalScreenFade, true);
}

void SoundManager::OnTutorial() {
    Record("OnTutorial");
    FadeOutAndPauseMusic(TutorialFade);
}

void SoundManager::OnLevelStart() {
    Record("OnLevelStart");
    StartAmbiance();
}

void SoundManager::OnChaosMode() {
    Record("OnChaosMode");
    StartChaosMusic();
}

// OnGameUnPause resumes the same two groups. If no ambiance has been started, the first step only
// writes a log line.
void SoundManager::OnGamePause() {
    Record("OnGamePause");
    PauseAmbiance();
    PauseAllSounds();
}

void SoundManager::OnGameUnPause() {
    Record("OnGameUnPause");
    ResumeAmbiance();
    ResumeAllSounds();
}

void SoundManager::OnEndScreen() {
    Record("OnEndScreen");
    // A paused track is resumed directly, because StartMusic would also lift it to the maximum at
    // once and leave the fade below nothing to do. After OnTutorial, for example, it climbs from
    // the minimum over 3 seconds.
    if (IsMusicPaused()) ResumeMusic();
    else StartMusic();
    FadeMusic(MusicVolume.Maximum, EndScreenFade);
    // Runs beside the music fade on its own fader. It empties the slot at the end, so the next
    // OnLevelStart begins the ambiance afresh.
    FadeOutAndStopAmbiance();
}

void SoundManager::OnGameCompletePage() {
    Record("OnGameCompletePage");
    // Silenced and not paused, so the music runs on unheard under the clip. If the clip lasts 6
    // seconds, the volume goes to 1 after 6 seconds; without a clip the wait is 0.
    SetMusicVolume(0.0f);
    Play(GameComplete, "GameComplete");
    const Engine::AudioClip* clip = GameComplete.Get();
    const float length = clip ? clip->length() : 0.0f;
    // The lambda captures nothing and uses only static members, so it does not need this component
    // to be alive when the wait ends.
    GameHelper::Helper::Instance()->WaitAndDo(length, [] { SetMusicVolume(SlotKey(_bg), 1.0f); });
}

// ---- Cars ---------------------------------------------------------------------

void SoundManager::OnCarReachedEnd() {
    Record("OnCarReachedEnd");
    Play(Status_Complete, "Status_Complete");
}

void SoundManager::OnWaitTimer() {
    Record("OnWaitTimer");
    Play(Status_Timer, "Status_Timer");
}

void SoundManager::OnCarAngry() {
    Record("OnCarAngry");
    PlayRandom(Status_Angry, "Status_Angry");
}

void SoundManager::OnCarCrash() {
    Record("OnCarCrash");
    // Asked for apart from the clip, so with vibration on a crash is felt even when the list is
    // empty.
    Haptic(HapticKind::Failure);
    PlayRandom(Status_Crash, "Status_Crash");
}

void SoundManager::OnCrashedCarClean() {
    Record("OnCrashedCarClean");
    Play(Status_Crash_Clean, "Status_Crash_Clean");
}

void SoundManager::OnCarEnter(bool white) {
    Record("OnCarEnter", TrueFalse(white));
    // A white car leaves two records, OnCarEnter(true) and OnCarWhiteEnter. Any other leaves only
    // OnCarEnter(false) and makes no sound.
    if (white) OnCarWhiteEnter();
}

void SoundManager::OnCarWhiteEnter() {
    Record("OnCarWhiteEnter");
    Play(Car_White_Enter, "Car_White_Enter");
}

void SoundManager::OnCarWhitePass() {
    Record("OnCarWhitePass");
    Play(Car_White_Move, "Car_White_Move");
}

void SoundManager::OnPoliceCarMove(Cars* policeCar) {
    // The siren belongs to one car; the record names which one.
    Record("OnPoliceCarMove", policeCar ? CarName(*policeCar) : std::string("none"));
    // The call is still recorded, as "none", but there is no object to attach the looping siren
    // to.
    if (!policeCar) return;
    // Played from the car itself, so it ends with the car.
    PlaySound(&policeCar->gameObject(), Car_Police, 1.0f, true);
}

void SoundManager::OnPoliceCarHit() {
    Record("OnPoliceCarHit");
    Haptic(HapticKind::HeavyImpact);
    Play(Car_Police_Crash, "Car_Police_Crash");
}

// ---- Lights and hazards -------------------------------------------------------

void SoundManager::OnGreenLight() {
    Record("OnGreenLight");
    // The three lights share this haptic and differ only in their clips.
    Haptic(HapticKind::LightImpact);
    Play(TrafficLight_Green, "TrafficLight_Green");
}

void SoundManager::OnYellowLight() {
    Record("OnYellowLight");
    Haptic(HapticKind::LightImpact);
    Play(TrafficLight_Yellow, "TrafficLight_Yellow");
}

void SoundManager::OnRedLight() {
    Record("OnRedLight");
    Haptic(HapticKind::LightImpact);
    Play(TrafficLight_Red, "TrafficLight_Red");
}

void SoundManager::OnTrainMove() {
    Record("OnTrainMove");
    Play(Vehicle_Train, "Vehicle_Train");
}

// Train, tram and plane hits ask for no haptic, unlike a car crash or a police car hit.
void SoundManager::OnTrainHit() {
    Record("OnTrainHit");
    Play(Vehicle_Train_Hit, "Vehicle_Train_Hit");
}

void SoundManager::OnTramMove() {
    Record("OnTramMove");
    Play(Vehicle_Tram, "Vehicle_Tram");
}

void SoundManager::OnTramHit() {
    Record("OnTramHit");
    Play(Vehicle_Tram_Hit, "Vehicle_Tram_Hit");
}

void SoundManager::OnLongTrainMove() {
    Record("OnLongTrainMove");
    Play(Vehicle_Long_Train, "Vehicle_Long_Train");
}

void SoundManager::OnPlaneMove() {
    Record("OnPlaneMove");
    Play(Vehicle_Plane, "Vehicle_Plane");
}

void SoundManager::OnPlaneHit() {
    Record("OnPlaneHit");
    Play(Vehicle_Plane_Hit, "Vehicle_Plane_Hit");
}

// ---- Interface ----------------------------------------------------------------

void SoundManager::PlayUIForward() {
    Record("PlayUIForward");
    Haptic(HapticKind::Selection);
    Play(UIForward, "UIForward");
}

// The pause page plays this when an option goes off and when the player leaves the page;
// PlayUIForward answers an option going on.
void SoundManager::PlayUIBackward() {
    Record("PlayUIBackward");
    Haptic(HapticKind::Selection);
    Play(UIBackward, "UIBackward");
}

void SoundManager::PlayAtLevelEnd(EndGameInfo::EndGameStatus status) {
    Record("PlayAtLevelEnd", EndGameInfo::StatusName(status));
    // Has to come before the result clip, which it would otherwise silence as well.
    StopAllSounds();
    // Every status other than Success plays the failure clip.
    if (status == EndGameInfo::EndGameStatus::Success) Play(Success, "Success");
    else Play(Failure, "Failure");
}

void SoundManager::PlayStar(bool yes) {
    Record("PlayStar", TrueFalse(yes));
    if (yes) Play(StarYes, "StarYes");
    else Play(StarNo, "StarNo");
}

void SoundManager::PlayRHStar(bool yes) {
    Record("PlayRHStar", TrueFalse(yes));
    // A missed star sounds the same here as in PlayStar; only the earned one has a clip of its
    // own.
    if (yes) Play(StarRHYes, "StarRHYes");
    else Play(StarNo, "StarNo");
}

void SoundManager::PlayRushHourUnlocked() {
    Record("PlayRushHourUnlocked");
    Play(RushHourUnlocked, "RushHourUnlocked");
}

} // namespace Korvane

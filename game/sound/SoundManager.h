#pragma once
// The game's sound events: the level manager, the cars, the lights, the
// hazards and the menus call these by name on the scene's manager (test for
// it first: a scene may have none). Each event plays its clip through the
// run's sound registry, with a haptic pulse for a few when vibration is on.
// Two music slots outlive the scene: the background music and the ambiance
// (street noise, or the Rush Hour track), faded by FadeMusic components on
// this object.
//
// Every event is also recorded in order with its arguments, so the game's own
// checks and tools can tell "the light turned red with its sound".
//
// The clips, the two volume ranges and the ambiance fade come from the scene
// (the sound prefab "prefabs/sound/SoundManager").

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/core/Object.h"
#include "engine/platform/Haptics.h"
#include "engine/platform/Resources.h"
#include "game/level/EndGameInfo.h"
#include "helper/Helper.h"
#include "helper/Singleton.h"

namespace Korvane {

class Cars;
class FadeMusic;

class SoundManager : public GameHelper::Singleton<SoundManager> {
public:
    using Clip = Engine::AssetRef<Engine::AudioClip>;
    using Range = GameHelper::Helper::Range;
    using Callback = std::function<void()>;

    struct SoundEvent {
        std::string Name;
        std::string Args; // "" without arguments, else "true", "Failure", ...
        // "OnCarEnter(true)", "OnRedLight"
        std::string ToString() const;
    };

    // The oldest events are forgotten past this many (counts are kept).
    static constexpr std::size_t MaxRecordedEvents = 100000;

    // ---- Scene data ----------------------------------------------------------
    Clip Music;
    Range MusicVolume{0.0f, 1.0f};
    Clip AmbianceMusic;
    Clip ChaosModeMusic;
    Range AmbianceVolume{0.0f, 1.0f};
    float AmbianceFadeDuration = 1.0f;
    Clip Status_Timer;
    Clip Status_Complete;
    Clip Status_Crash_Clean;
    std::vector<Clip> Status_Crash;
    std::vector<Clip> Status_Angry;
    Clip TrafficLight_Green;
    Clip TrafficLight_Yellow;
    Clip TrafficLight_Red;
    Clip Car_White_Enter;
    Clip Car_Black_Enter; // carried by the scenes; no event plays it
    Clip Car_White_Move;
    Clip Car_Police;
    Clip Car_Police_Crash;
    Clip Vehicle_Train;
    Clip Vehicle_Train_Hit;
    Clip Vehicle_Long_Train;
    Clip Vehicle_Tram;
    Clip Vehicle_Tram_Hit;
    Clip Vehicle_Plane;
    Clip Vehicle_Plane_Hit;
    Clip UIForward;
    Clip UIBackward;
    Clip Success;
    Clip Failure;
    Clip StarYes;
    Clip StarRHYes;
    Clip StarNo;
    Clip RushHourUnlocked;
    Clip GameComplete;

    // ---- Static switches ---------------------------------------------------
    // True while the master volume is 0.
    static bool Muted();
    static void SetMuted(bool value);
    // Master volume 0 / 1, stored as the preference "sound" = 0 / 1.
    static void Mute();
    static void UnMute();
    static float GlobalVolume();

    // One-shots through the registry, usable without a scene manager.
    static void PlaySound(const Clip& clip);
    static void PlaySound(const Clip& clip, float volume);
    static void PlaySound(Engine::GameObject* attachTo, const Clip& clip, float volume, bool loop);
    // One haptic pulse of `kind`, only while the player has vibration on
    // (the menus' selection and light-impact pulses use it too).
    static void Haptic(Engine::Haptics::Kind kind);

    void Awake() override;
    void Start() override;
    void Reflect(Engine::Reflector& r) override;

    // ---- Menus and level flow ---------------------------------------------
    void OnMainMenuStart();
    void OnGoalScreen();
    void OnTutorial();
    void OnLevelStart();
    void OnChaosMode();
    void OnGamePause();
    void OnGameUnPause();
    void OnEndScreen();
    void OnGameCompletePage();

    // ---- Cars --------------------------------------------------------------
    void OnCarReachedEnd();
    void OnWaitTimer();
    void OnCarAngry();
    void OnCarCrash();
    void OnCrashedCarClean();
    // `white`: the car counts toward the goal.
    void OnCarEnter(bool white);
    void OnCarWhiteEnter();
    void OnCarWhitePass();
    void OnPoliceCarMove(Cars* policeCar);
    void OnPoliceCarHit();

    // ---- Lights and hazards -----------------------------------------------
    void OnGreenLight();
    void OnYellowLight();
    void OnRedLight();
    void OnTrainMove();
    void OnTrainHit();
    void OnTramMove();
    void OnTramHit();
    void OnLongTrainMove();
    void OnPlaneMove();
    void OnPlaneHit();

    // ---- Interface ---------------------------------------------------------
    void PlayUIForward();
    void PlayUIBackward();
    void PlayAtLevelEnd(EndGameInfo::EndGameStatus status);
    void PlayStar(bool yes);
    void PlayRHStar(bool yes);
    void PlayRushHourUnlocked();

    // ---- The two slots, read by tests and tools ----------------------------
    // Registry keys of the background music and the ambiance; -1 = not started.
    static int32_t MusicKey() { return SlotKey(_bg); }
    static int32_t AmbianceKey() { return SlotKey(_ambiance); }

    // ---- The record --------------------------------------------------------
    const std::deque<SoundEvent>& Events() const { return _events; }
    // Every recorded event as "Name" or "Name(args)", oldest first.
    std::vector<std::string> EventNames() const;
    // How often an event was called since the manager woke (or the last
    // clear), by its name ("OnCarEnter") or its full form ("OnCarEnter(true)").
    int Count(std::string_view name) const;
    bool Played(std::string_view name) const { return Count(name) > 0; }
    void ClearEvents();

    // Every clip field with its name, in field order (arrays as "Name[i]").
    std::vector<std::pair<std::string, const Clip*>> ClipFields() const;

private:
    void Record(std::string_view name, std::string args = {});
    void Play(const Clip& clip, std::string_view field);
    void PlayRandom(const std::vector<Clip>& clips, std::string_view field);
    static std::shared_ptr<Engine::AudioClip> Resolve(const Clip& clip, std::string_view field);

    // Music slot.
    void StartMusic();
    void PauseMusic();
    void ResumeMusic();
    void RestartMusic();
    void StopMusic();
    bool IsMusicPaused();
    bool IsMusicPlaying();
    void SetMusicVolume(float volume);
    float GetMusicVolume();
    void FadeInMusic(float duration, bool ignoreTimeScale = false);
    void FadeOutMusic(float duration, bool ignoreTimeScale = false);
    void FadeOutAndStopMusic(float duration, bool ignoreTimeScale = false);
    void FadeOutAndPauseMusic(float duration, bool ignoreTimeScale = false);
    void FadeMusic(float finalVolume, float duration, Callback onCompletedCallback = nullptr, bool ignoreTimeScale = false);

    // Ambiance slot.
    void StartAmbiance();
    void StartChaosMusic();
    void PauseAmbiance();
    void ResumeAmbiance();
    void StopAmbiance();
    void FadeInAmbiance();
    void FadeOutAmbiance();
    void FadeOutAndStopAmbiance();
    void FadeAmbiance(float finalVolume, float duration, Callback onCompletedCallback = nullptr);

    // Per-key helpers shared by both slots.
    static void StartSlot(int32_t& slot, const Clip& clip, const Range& volume, std::string_view field);
    static void PauseMusic(int32_t id);
    static void ResumeMusic(int32_t id);
    static void RestartMusic(int32_t id);
    static void StopMusic(int32_t& id);
    static bool IsPaused(int32_t id);
    static void SetMusicVolume(int32_t id, float volume);
    static float GetMusicVolume(int32_t id);

    // Sound effects.
    static void StopAllSounds();
    static void PauseAllSounds();
    static void ResumeAllSounds();

    Korvane::FadeMusic& Fader(Engine::Ref<Korvane::FadeMusic>& fader);
    // The slot keys belong to one registry; a new registry (a new world)
    // starts both slots afresh.
    static int32_t& SlotKey(int32_t& slot);

    static inline int32_t _bg = -1;
    static inline int32_t _ambiance = -1;
    static inline int64_t _slotsRegistry = 0;
    Engine::Ref<Korvane::FadeMusic> _bgFader;
    Engine::Ref<Korvane::FadeMusic> _ambianceFader;

    std::deque<SoundEvent> _events;
    std::map<std::string, int, std::less<>> _counts;
};

} // namespace Korvane

#pragma once
// The game's sound events: the level manager, the cars, the lights, the
// hazards and the menus call these by name on the scene's manager (test for
// it first: a scene may have none). Until the sound registry plays them,
// every event is recorded in order with its arguments, so the game's own
// checks and tools can tell "the light turned red with its sound".

#include <cstddef>
#include <deque>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "game/level/EndGameInfo.h"
#include "helper/Singleton.h"

namespace Korvane {

class Cars;

class SoundManager : public GameHelper::Singleton<SoundManager> {
public:
    struct SoundEvent {
        std::string Name;
        std::string Args; // "" without arguments, else "true", "Failure", ...
        // "OnCarEnter(true)", "OnRedLight"
        std::string ToString() const;
    };

    // The oldest events are forgotten past this many (counts are kept).
    static constexpr std::size_t MaxRecordedEvents = 100000;

    // ---- Static switches ---------------------------------------------------
    // True while the master volume is 0.
    static bool Muted();
    static void SetMuted(bool value);
    // Master volume 0 / 1, stored as the preference "sound" = 0 / 1.
    static void Mute();
    static void UnMute();
    static float GlobalVolume();

    // Whether haptic pulses are requested ("vibrate" = 1), read at start.
    bool Vibrate = false;

    void Start() override;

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

    // ---- The record --------------------------------------------------------
    const std::deque<SoundEvent>& Events() const { return _events; }
    // Every recorded event as "Name" or "Name(args)", oldest first.
    std::vector<std::string> EventNames() const;
    // How often an event was called since the manager woke (or the last
    // clear), by its name ("OnCarEnter") or its full form ("OnCarEnter(true)").
    int Count(std::string_view name) const;
    bool Played(std::string_view name) const { return Count(name) > 0; }
    void ClearEvents();

private:
    void Record(std::string_view name, std::string args = {});

    std::deque<SoundEvent> _events;
    std::map<std::string, int, std::less<>> _counts;
    static inline bool _volumeRead = false;
    static inline float _globalVolume = 1.0f;
};

} // namespace Korvane

#pragma once
// The platform's cloud-games facility as the game uses it: start-up, sign-in,
// the cloud load with its notices, cloud text variables and achievements.
//
// On desktop the "cloud" is a folder of files inside the persistent data
// folder, "cloud/":
//   account.json       the local player's name and id, made at first sign-in
//   variables.json     the cloud text variables ({"strings": {key: text}})
//   achievements.json  the unlocked achievements ({"unlocked": [id, ...]})
// each replaced whole on every change (Engine::AtomicFile).
//
// The local player is always available, so a sign-in succeeds, unless the
// facility is switched off with the preference "korvane.cloud.enabled" = 0
// (SetEnabled(false)). Switched off, sign-in reports false, no cloud load ever
// completes, variables read as their defaults and nothing is written to
// cloud/ (the no-cloud paths of the game, and the logo screen's wait).
//
// Everything runs on the main thread and the notices are raised from inside
// the call that caused them (SignIn, Load).
//
// The component is the facility's start-up object for a start-up scene: when
// it wakes it starts the facility with its three switches (once per run).

#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Event.h"

namespace Engine {

class CloudGames : public Behaviour {
public:
    // Start-up settings a scene gives the component.
    bool CloudSave = true;
    bool AutoSignIn = true;
    bool AutoCloudLoad = true;

    void Reflect(Reflector& r) override;
    void Awake() override;

    // The preference that switches the facility off (0) or on (absent or 1).
    static constexpr const char* EnabledKey = "korvane.cloud.enabled";
    static bool IsEnabled();
    static void SetEnabled(bool enabled);

    // Starts the facility once per run; later calls do nothing. With
    // `autoSignIn` it signs in at once (cloud load after sign-in as
    // `autoCloudLoad` says).
    static void Initialize(bool cloudSave, bool autoSignIn, bool autoCloudLoad);
    static bool IsInitialized();

    // Raises OnSignedInChanged with the outcome; with `autoCloudLoad` a
    // successful sign-in is followed by Load().
    static void SignIn(bool autoCloudLoad = true);
    static void SignOut();
    static bool IsSignedIn();
    // Empty while nobody is signed in.
    static std::string PlayerName();
    static std::string PlayerId();

    // The cloud load: reads the variables again and raises
    // OnCloudLoadComplete(success), then OnNewCloudValues with the keys
    // whose values changed, if any. Needs a sign-in (and cloud save on);
    // otherwise nothing happens and no notice is raised.
    static void Load();
    // Set once a cloud load has completed in this run, whatever its outcome.
    static bool IsCloudLoadComplete();

    // Cloud text variables (latest value wins). A key that was never set,
    // a switched-off facility or unreadable cloud files give `defaultValue`.
    static std::string GetString(const std::string& key, const std::string& defaultValue = "");
    // False when the value was not stored (switched off, cloud save off, a
    // bad key or value, a write failure); the reason is logged.
    static bool SetString(const std::string& key, const std::string& value);

    // Fire and forget; needs a sign-in.
    static void UnlockAchievement(const std::string& id);
    static bool IsAchievementUnlocked(const std::string& id);

    static Event<bool>& OnSignedInChanged();
    static Event<bool>& OnCloudLoadComplete();
    static Event<const std::vector<std::string>&>& OnNewCloudValues();

    // Limits on what the cloud files may hold; larger files and values are
    // refused as broken rather than read.
    static constexpr std::size_t MaxFileSize = 256 * 1024;
    static constexpr std::size_t MaxValueSize = 64 * 1024;
    static constexpr std::size_t MaxKeySize = 128;

    // A fresh run: not started, nobody signed in, no cloud load yet, nothing
    // cached, no subscribers. The files stay.
    static void ResetForTests();
};

} // namespace Engine

#pragma once
// The stored preference keys the game reads or writes, with the reads and
// writes as the screens that own each key make them (the stamina keys
// "PowerNum", "SavedTime_Key_" + n and "CountDownRewardKey" are kept by
// PowerManager and DateEvents). A read takes the stored
// value when the key is present and the key's default otherwise; "UsingCloud",
// "DarkMode" and "sound" store their default at once. Each write reaches the
// store on disk straight away, so a killed app keeps the player's choices.

#include <optional>
#include <string>

namespace Korvane::SavedData {

class StoredPreferences {
public:
    StoredPreferences() = delete;

    static constexpr const char* UsingCloudKey = "UsingCloud";
    static constexpr const char* DarkModeKey = "DarkMode";
    static constexpr const char* GDPRConsentKey = "GDPRConsent";
    static constexpr const char* LanguageKey = "Language";
    static constexpr const char* SoundKey = "sound";
    static constexpr const char* VibrateKey = "vibrate";
    static constexpr const char* CountdownToShowRateKey = "CountdownToShowRate";
    static constexpr const char* NeverShowRateKey = "NeverShowRate";
    static constexpr const char* LogoKey = "Logo";

    // The level manager and the logo screen: whether progress also goes to the
    // cloud. Logs "Has Using Clud Key: It is- True|False", or, when the key is
    // absent, "Has No UsingCloud Key!" and stores 1.
    static bool ReadUsingCloud();

    // The level manager: the dark theme is on exactly when the value is 1;
    // an absent key is stored as 0.
    static bool ReadDarkMode();
    static void WriteDarkMode(bool on);

    // The logo screen: consent is given when the key exists.
    static bool HasGDPRConsent();
    static void StoreGDPRConsent();

    // Localization start-up and the language page; no value when absent.
    static std::optional<std::string> ReadLanguage();
    static void WriteLanguage(const std::string& code);

    // The sound registry: the stored value (1 on, 0 muted) becomes the master
    // volume; an absent key is stored as 1.
    static int ReadSound();
    static void WriteSound(bool on);

    // The game's sound manager: vibration is on exactly when the value is 1;
    // an absent key means off.
    static bool ReadVibrate();
    static void WriteVibrate(bool on);

    // The level-end and goal screens: successes left before the rating
    // prompt; no value while the countdown has not begun.
    static std::optional<int> ReadCountdownToShowRate();
    static void WriteCountdownToShowRate(int successesLeft);
    // Its presence means the rating prompt never appears again.
    static bool HasNeverShowRate();
    static void StoreNeverShowRate();

    // The services bridge: 100 after an iOS sign-in, 0 after a sign-out.
    static void WriteLogo(int value);

private:
    static void Flush();
};

} // namespace Korvane::SavedData

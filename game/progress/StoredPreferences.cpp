/*
 * Gives the preference keys typed readers and writers on top of the engine's Prefs store. Writers
 * flush at once, so a change does not wait for a later save. Some readers store their default when
 * the key is missing, others only report its absence.
 */
#include "game/progress/StoredPreferences.h"

#include "engine/core/Log.h"
#include "engine/platform/Prefs.h"

namespace Korvane::SavedData {

using Engine::Prefs;

void StoredPreferences::Flush() { Prefs::Save(); }

// A missing key counts as on and is stored as 1, so the next call takes the first branch. Any
// stored number but 0 means on.
bool StoredPreferences::ReadUsingCloud() {
    if (Prefs::HasKey(UsingCloudKey)) {
        const bool value = Prefs::GetInt(UsingCloudKey) != 0;
        Engine::Log::Info(std::string("Has Using Clud Key: It is- ") + (value ? "True" : "False"));
        return value;
    }
    Engine::Log::Info("Has No UsingCloud Key!");
    Prefs::SetInt(UsingCloudKey, 1);
    Flush();
    return true;
}

bool StoredPreferences::ReadDarkMode() {
    // Only exactly 1 means dark; other numbers read as light.
    if (Prefs::HasKey(DarkModeKey)) return Prefs::GetInt(DarkModeKey) == 1;
    Prefs::SetInt(DarkModeKey, 0);
    Flush();
    return false;
}

void StoredPreferences::WriteDarkMode(bool on) {
    Prefs::SetInt(DarkModeKey, on ? 1 : 0);
    Flush();
}

// The key's presence is the answer; its value is not looked at.
bool StoredPreferences::HasGDPRConsent() { return Prefs::HasKey(GDPRConsentKey); }

void StoredPreferences::StoreGDPRConsent() {
    Prefs::SetInt(GDPRConsentKey, 1);
    Flush();
}

std::optional<std::string> StoredPreferences::ReadLanguage() {
    if (!Prefs::HasKey(LanguageKey)) return std::nullopt;
    return Prefs::GetString(LanguageKey);
}

void StoredPreferences::WriteLanguage(const std::string& code) {
    Prefs::SetString(LanguageKey, code);
    Flush();
}

int StoredPreferences::ReadSound() {
    if (Prefs::HasKey(SoundKey)) return Prefs::GetInt(SoundKey, 1);
    Prefs::SetInt(SoundKey, 1);
    Flush();
    return 1;
}

void StoredPreferences::WriteSound(bool on) {
    Prefs::SetInt(SoundKey, on ? 1 : 0);
    Flush();
}

// Unlike the sound reader, this stores nothing for a missing key and just answers off.
bool StoredPreferences::ReadVibrate() { return Prefs::HasKey(VibrateKey) && Prefs::GetInt(VibrateKey) == 1; }

void StoredPreferences::WriteVibrate(bool on) {
    Prefs::SetInt(VibrateKey, on ? 1 : 0);
    Flush();
}

std::optional<int> StoredPreferences::ReadCountdownToShowRate() {
    if (!Prefs::HasKey(CountdownToShowRateKey)) return std::nullopt;
    return Prefs::GetInt(CountdownToShowRateKey);
}

void StoredPreferences::WriteCountdownToShowRate(int successesLeft) {
    Prefs::SetInt(CountdownToShowRateKey, successesLeft);
    Flush();
}

bool StoredPreferences::HasNeverShowRate() { return Prefs::HasKey(NeverShowRateKey); }

void StoredPreferences::StoreNeverShowRate() {
    // HasNeverShowRate tests only that the key exists, so neither the number nor its float type
    // affects the result.
    Prefs::SetFloat(NeverShowRateKey, 1.0f);
    Flush();
}

void StoredPreferences::WriteLogo(int value) {
    Prefs::SetInt(LogoKey, value);
    // The bridge asks for an explicit write of the store after this key.
    Flush();
}

} // namespace Korvane::SavedData

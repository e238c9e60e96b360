#pragma once
// The stored preferences: integer, real and text values by key, kept in
// "prefs.json" in the persistent data folder. Changes live in memory until
// Save() (the game saves after each change it cares about, and on pause and
// quit). Saving writes a temporary file, flushes it and renames it over the
// old one, so a kill at any moment leaves the old or the new store whole.
// In the window the writing happens on the save thread (BackgroundSaves);
// reading the file again waits for it.
// A store that cannot be read is set aside as "prefs.json.bad" rather than
// overwritten, and the game starts with defaults.

#include <string>

namespace Engine {

class Prefs {
public:
    // A larger file is not read (it is set aside like an unreadable one).
    static constexpr unsigned long MaxFileSize = 1ul << 20;

    static int GetInt(const std::string& key, int defaultValue = 0);
    static float GetFloat(const std::string& key, float defaultValue = 0.0f);
    static std::string GetString(const std::string& key, const std::string& defaultValue = "");
    static void SetInt(const std::string& key, int value);
    static void SetFloat(const std::string& key, float value);
    static void SetString(const std::string& key, const std::string& value);
    static bool HasKey(const std::string& key);
    static void DeleteKey(const std::string& key);
    static void DeleteAll();
    // Writes the store if anything changed; false when it could not be written.
    static bool Save();
    // Drops the in-memory store so the next access reads the file again
    // (what a restart of the game does).
    static void Reload();
};

} // namespace Engine

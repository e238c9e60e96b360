#pragma once
// The settings file "setting.ank": the colour-blind switch, read once per run
// at its first use and written at every change. Everything else the game
// remembers lives in the stored preferences (StoredPreferences).

#include <string>
#include <string_view>

namespace Korvane::SavedData {

class GameSettings {
public:
    GameSettings() = delete;

    static constexpr std::string_view FileName = "setting.ank";

    // Loads the file first if this run has not read it yet.
    static bool ColorBlindMode();
    // Stores the switch at once.
    static void SetColorBlindMode(bool value);

    // Reads the file: its switch, or off when there is no usable file.
    static void Load();
    static void Save();

    // What the data folder holds, read without changing anything.
    struct StoredSettings {
        enum class Origin { NoFile, SettingsFile, Unreadable };
        Origin Source = Origin::NoFile;
        bool ColorBlindMode = false;
        std::string Problem; // why the file was not used, when it was not
    };
    static StoredSettings ReadStored();

    // Forgets what was read, as a restart of the game does.
    static void Unload();

private:
    static inline bool _fileLoaded = false;
    static inline bool _colorBlindMode = false;
};

} // namespace Korvane::SavedData

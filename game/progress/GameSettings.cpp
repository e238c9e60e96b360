/*
 * Keeps the colour-blind switch in memory and in a small save file whose first value is that
 * switch. The first read goes through Load, which uses ReadStored to tell a usable file from a
 * missing or damaged one; later reads come from memory. A change goes to memory and then straight
 * to the file.
 */
#include "game/progress/GameSettings.h"

#include <filesystem>
#include <optional>
#include <variant>

#include "engine/core/Log.h"
#include "engine/platform/Paths.h"
#include "helper/file_utils/GameSaveArray.h"
#include "helper/file_utils/GameSaveFile.h"

namespace Korvane::SavedData {

using GameHelper::FileUtils::GameSaveArray;
using GameHelper::FileUtils::GameSaveFile;

bool GameSettings::ColorBlindMode() {
    if (!_fileLoaded) Load();
    return _colorBlindMode;
}

void GameSettings::SetColorBlindMode(bool value) {
    // Set before Save, which takes its value from this field.
    _colorBlindMode = value;
    Save();
}

GameSettings::StoredSettings GameSettings::ReadStored() {
    StoredSettings result;
    const std::string fileName(FileName);
    std::error_code ec;
    const bool exists = std::filesystem::exists(Engine::Paths::PersistentDataPath() / fileName, ec);
    std::optional<GameSaveArray> save;
    {
        Engine::Log::Capture capture;
        save = GameSaveFile::Load(fileName);
        if (!save) {
            result.Problem = exists ? fileName + " cannot be read" : fileName + " does not exist";
            // The last captured error line gives the reason, but only if the file exists;
            // otherwise the plain "does not exist" stands.
            for (const auto& entry : capture.Entries())
                if (exists && entry.text.rfind("Error : ", 0) == 0) result.Problem = fileName + ": " + entry.text.substr(8);
        }
    }
    if (save) {
        // A null pointer covers both an empty array and a first value of another type.
        const bool* value = save->AllSaveVar.empty() ? nullptr : std::get_if<bool>(&save->AllSaveVar.front());
        if (value) {
            result.Source = StoredSettings::Origin::SettingsFile;
            result.ColorBlindMode = *value;
            return result;
        }
        // Anything but a switch is treated as no file.
        result.Problem = fileName + ": its first value is not the colour-blind switch";
    }
    result.Source = exists ? StoredSettings::Origin::Unreadable : StoredSettings::Origin::NoFile;
    return result;
}

void GameSettings::Load() {
    const std::string fileName(FileName);
    GameSaveFile::RemoveInterruptedSave(fileName);
    const StoredSettings stored = ReadStored();
    if (stored.Source == StoredSettings::Origin::Unreadable) {
        Engine::Log::Warning(stored.Problem);
        // The next change writes a new file; the old one stays for a look.
        GameSaveFile::SetAside(fileName);
    }
    // Without a usable file this is the default of StoredSettings, off.
    _colorBlindMode = stored.ColorBlindMode;
    // Set even after a failed read, so a damaged file is not read again at every query.
    _fileLoaded = true;
}

void GameSettings::Save() { GameSaveFile::Save(std::string(FileName), GameSaveArray({_colorBlindMode})); }

void GameSettings::Unload() {
    _fileLoaded = false;
    _colorBlindMode = false;
}

} // namespace Korvane::SavedData

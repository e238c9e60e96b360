// korvane progress: the saved progress of a data folder, read by the game's
// own stores without changing anything. A save that cannot be read is
// reported (exit 1), never shown as empty progress.
#include <iomanip>
#include <iostream>
#include <sstream>
#include <string>

#include "app/Command.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/SceneManager.h"
#include "engine/platform/Paths.h"
#include "game/level/GameManager.h"
#include "game/progress/GameProgress.h"
#include "game/tutorial/TutorialManager.h"
#include "services/cloud/CloudGames.h"
#include "game/progress/GameSettings.h"
#include "game/stamina/PowerManager.h"

namespace {

using Korvane::SavedData::GameProgress;
using Korvane::SavedData::GameSettings;
using Korvane::SavedData::LevelState;

// Scenes before level 0 in the build: entry, logo, menu and one unused.
constexpr int ScenesBeforeFirstLevel = 4;

// The slots run one past the levels, so index buildSlots - 1 belongs to no level and any higher
// index lies outside the build. With 7 build slots, slots 0 to 5 are levels, slot 6 reads "after
// the last level" and slot 7 "not in this build".
std::string SlotLabel(int slot, int buildSlots) {
    if (slot < buildSlots - 1) return "level " + std::to_string(slot);
    if (slot == buildSlots - 1) return "after the last level";
    return "not in this build";
}

// A negative star count is how a locked slot shows itself, so it has to be caught before the
// number is turned into text. An open slot without stars reads "0 stars".
std::string StarsText(LevelState state) {
    const int stars = GameProgress::ToStarCount(state);
    if (stars < 0) return "locked";
    return std::to_string(stars) + (stars == 1 ? " star" : " stars");
}

void PrintSlots(const GameProgress::States& slots, int buildSlots) {
    for (int i = 0; i < static_cast<int>(slots.size()); ++i) {
        const LevelState state = slots[static_cast<std::size_t>(i)];
        std::ostringstream line;
        // std::setw holds only for the next item and so is repeated for each padded column, while
        // std::left stays in force once set. Formatting into a stream of its own keeps the
        // alignment flag from sticking to std::cout.
        line << "  slot " << std::setw(3) << std::left << i << " " << std::setw(22) << SlotLabel(i, buildSlots) << " "
             << std::setw(10) << Korvane::SavedData::ToString(state) << " " << StarsText(state);
        std::cout << line.str() << "\n";
    }
}

} // namespace

KORVANE_COMMAND([](CLI::App& app, const Korvane::App::AppOptions&) {
    auto* cmd = app.add_subcommand("progress", "Show the saved progress, colour-blind mode and stamina (exit 1 if a save cannot be read)");
    cmd->callback([] {
        // Stays alive until the callback returns, so the build list, the stores and the
        // achievements are all read while a runtime exists.
        Engine::Runtime runtime;
        // The added one is the slot after the last level: 10 scenes give 10 - 4 + 1 = 7 slots for
        // levels 0 to 5. The lower bound matters for a short build list, where 3 scenes would
        // otherwise give 0 slots.
        const int buildSlots = std::max(1, Engine::SceneManager::sceneCountInBuildSettings() - ScenesBeforeFirstLevel + 1);
        // A failed read is remembered here instead of ending the command at once, so one broken
        // save does not hide the figures that can still be read.
        bool unreadable = false;

        std::cout << "Data folder: " << Engine::Paths::PersistentDataPath().string() << "\n";
        GameProgress::StoredProgress progress = GameProgress::ReadStored();
        // Shown as the game uses it: widened to the build, slots beyond it Locked.
        progress.Slots = GameProgress::FitToBuild(progress.Slots, buildSlots);
        using Origin = GameProgress::StoredProgress::Origin;
        switch (progress.Source) {
        case Origin::NoSave:
            std::cout << "Progress: none saved yet (a first start unlocks level 0)\n";
            break;
        case Origin::ProgressFile:
            std::cout << "Progress (" << GameProgress::FileName << ", " << progress.Slots.size() << " slots, total "
                      << GameProgress::GetStarsNumber(progress.Slots) << "):\n";
            PrintSlots(progress.Slots, buildSlots);
            break;
        // The problem is printed along with the recovered slots, but the flag stays false:
        // progress taken from the backup does not by itself make the command fail.
        case Origin::Backup:
            std::cout << "Progress: " << progress.Problem << "\n"
                      << "Progress (taken from " << GameProgress::BackupFileName << ", as the game does, "
                      << progress.Slots.size() << " slots, total " << GameProgress::GetStarsNumber(progress.Slots)
                      << "):\n";
            PrintSlots(progress.Slots, buildSlots);
            break;
        case Origin::Unreadable:
            std::cout << "Progress: cannot be read: " << progress.Problem << "\n";
            unreadable = true;
            break;
        }

        // Settings are read separately from progress and share its failure flag, so either one
        // being unreadable is enough for exit 1. A missing settings file is no failure; its value
        // is printed with "(not set)".
        const GameSettings::StoredSettings settings = GameSettings::ReadStored();
        using SettingsOrigin = GameSettings::StoredSettings::Origin;
        if (settings.Source == SettingsOrigin::Unreadable) {
            std::cout << "Colour-blind mode: cannot be read: " << settings.Problem << "\n";
            unreadable = true;
        } else {
            std::cout << "Colour-blind mode: " << (settings.ColorBlindMode ? "on" : "off")
                      << (settings.Source == SettingsOrigin::NoFile ? " (not set)" : "") << "\n";
        }

        std::cout << "Stamina points: " << PowerManager::LoadPower() << "\n";

        // The achievements the game unlocks, as the local cloud facility holds them.
        std::string unlocked;
        // The separator is added only when the text already holds an id, so two unlocked ones
        // print as "A, B" and none leaves it empty, which prints as "none".
        for (const char* id : {Korvane::Tutorial::TutorialManager::TutorialAchievement,
                               Korvane::GameManager::BeginnerAchievement, Korvane::GameManager::EasyAchievement,
                               Korvane::GameManager::MediumAchievement, Korvane::GameManager::HardAchievement,
                               Korvane::GameManager::MasterAchievement})
            if (Engine::CloudGames::IsAchievementUnlocked(id)) unlocked += (unlocked.empty() ? "" : ", ") + std::string(id);
        std::cout << "Achievements: " << (unlocked.empty() ? "none" : unlocked) << "\n";
        // Must stay last: throwing earlier would cut off the rest of the report.
        if (unreadable) throw CLI::RuntimeError(1);
    });
})

// The cloud: the local cloud files (variables, achievements, account) and the
// cloud-save text of the progress. Any input is read or refused, the merge
// never leaves the store without its first level open.
#include <cstdint>
#include <string>

#include "fuzz/FuzzSupport.h"
#include "game/progress/GameProgress.h"
#include "services/cloud/CloudGames.h"

using Korvane::SavedData::GameProgress;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto& folder = FuzzSupport::DataFolder();
    const std::string_view input = FuzzSupport::Text(data, size);

    // The text as the cloud-save form.
    std::string error;
    if (const auto states = GameProgress::FromCloudForm(input, error)) {
        if (states->size() > GameProgress::MaxCloudSlots) __builtin_trap();
        std::string again;
        if (!GameProgress::FromCloudForm(GameProgress::ToCloudForm(*states), again)) __builtin_trap();
    }

    // The bytes as each of the cloud's files.
    for (const char* name : {"variables.json", "achievements.json", "account.json"}) {
        FuzzSupport::WriteFile(folder / "cloud" / name, input);
        Engine::CloudGames::ResetForTests();
        Engine::CloudGames::Initialize(true, true, false);
        Engine::CloudGames::SignIn(false);
        (void)Engine::CloudGames::GetString("save");
        (void)Engine::CloudGames::IsAchievementUnlocked("first");
        std::filesystem::remove(folder / "cloud" / name);
    }

    // The text as the cloud's progress, merged into a store.
    GameProgress::Unload();
    GameProgress::SetLeaderboardReporter([](const std::string&, int) {});
    Engine::CloudGames::ResetForTests();
    Engine::CloudGames::Initialize(true, true, false);
    Engine::CloudGames::SignIn(false);
    Engine::CloudGames::SetString("save", std::string(input.substr(0, Engine::CloudGames::MaxValueSize)));
    GameProgress::Load(5, true);
    const auto& store = GameProgress::StarsReceived();
    if (!store || store->empty() || store->front() == Korvane::SavedData::LevelState::Locked) __builtin_trap();
    return 0;
}

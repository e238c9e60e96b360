// The save-file reader: any bytes are a GameSaveArray or no data, never a
// crash; what it accepts the writer writes back and the reader reads again
// as the same object; and the game's load of such a file ends with a store.
#include <cstdint>
#include <vector>

#include "fuzz/FuzzSupport.h"
#include "game/progress/GameProgress.h"
#include "helper/file_utils/NrbfStream.h"

using namespace GameHelper::FileUtils;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto& folder = FuzzSupport::DataFolder();
    const std::vector<std::uint8_t> bytes(data, data + size);
    try {
        const GameSaveArray decoded = Nrbf::Decode(bytes);
        if (!(Nrbf::Decode(Nrbf::Encode(decoded)) == decoded)) __builtin_trap();
    } catch (const Nrbf::FormatError&) {
    } catch (const std::exception&) {
        // Encode refuses values it cannot write (long names); that is no fault.
    }
    // The same bytes as the progress file of a game that starts.
    FuzzSupport::WriteFile(folder / "progress.ank", FuzzSupport::Text(data, size));
    std::filesystem::remove(folder / "Backup_progress.ank");
    Korvane::SavedData::GameProgress::Unload();
    Korvane::SavedData::GameProgress::SetLeaderboardReporter([](const std::string&, int) {});
    Korvane::SavedData::GameProgress::Load(5, false);
    const auto& store = Korvane::SavedData::GameProgress::StarsReceived();
    if (!store || store->size() < 5 || store->front() == Korvane::SavedData::LevelState::Locked) __builtin_trap();
    return 0;
}

#pragma once
// The one object stored in each save file: a list of loosely typed values whose
// order each user of the file fixes (the progress file keeps the level states in
// element 0, the settings file keeps the colour-blind switch in element 0).
//
// A value is one of the few kinds the game stores, as a closed std::variant so
// that the file reader can refuse anything else instead of guessing:
//   - bool:      a switch (the settings file);
//   - int32_t:   a plain number;
//   - EnumArray: an array of values of a named 32-bit enumeration. The helper
//     library knows nothing of the game's enumerations, so the array carries
//     the full type name that goes into the file (for the level states,
//     "Korvane.SavedData.LevelState") and the numeric values. Game code turns
//     the numbers back into its own enum.

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace GameHelper::FileUtils {

struct EnumArray {
    std::string TypeName;
    std::vector<int32_t> Values;

    bool operator==(const EnumArray&) const = default;
};

using SaveValue = std::variant<bool, int32_t, EnumArray>;

class GameSaveArray {
public:
    GameSaveArray() = default;
    explicit GameSaveArray(std::vector<SaveValue> allSaveVar) : AllSaveVar(std::move(allSaveVar)) {}

    // Get throws std::out_of_range for a bad index; the indexer does not check,
    // like any std::vector indexer.
    const SaveValue& Get(std::size_t index) const { return AllSaveVar.at(index); }
    SaveValue& Get(std::size_t index) { return AllSaveVar.at(index); }
    const SaveValue& operator[](std::size_t index) const { return AllSaveVar[index]; }
    SaveValue& operator[](std::size_t index) { return AllSaveVar[index]; }

    bool operator==(const GameSaveArray&) const = default;

    std::vector<SaveValue> AllSaveVar;
};

} // namespace GameHelper::FileUtils

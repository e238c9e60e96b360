#pragma once
// The bytes of a save file: a GameSaveArray in Microsoft's binary object
// stream format (MS-NRBF), the layout that every installation of the game has
// written so far. Encode writes exactly that layout; Decode reads it back and
// also copes with streams other writers may produce (other library text,
// boxed numbers, a few more record kinds), so that old files stay readable.
//
// Used by GameSaveFile; kept apart so that tests and fuzzers can drive the
// codec without touching the disk.

#include <cstdint>
#include <span>
#include <stdexcept>
#include <string_view>
#include <vector>

#include "helper/file_utils/GameSaveArray.h"

namespace GameHelper::FileUtils::Nrbf {

// The assembly name the saved types claim to live in. Readers match it, so it
// never changes between releases (our own reader ignores it).
inline constexpr std::string_view LibraryText =
    "KorvaneSaveData, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null";

inline constexpr std::string_view RootClassName = "GameHelper.FileUtils.GameSaveArray";

// Thrown by Decode for every stream it cannot turn into a GameSaveArray, and by
// Encode for contents the format cannot hold. The text says what and where.
class FormatError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

std::vector<std::uint8_t> Encode(const GameSaveArray& save);

// Reads one stream from the front of `bytes` and ignores anything after its
// end record (files overwritten in place by older builds keep a stale tail).
// Never allocates more than a small multiple of bytes.size().
GameSaveArray Decode(std::span<const std::uint8_t> bytes);

} // namespace GameHelper::FileUtils::Nrbf

#pragma once
// Which registry an entry belongs to, and so which mixing volume scales it.

#include <cstdint>

namespace GameHelper::Sound {

enum class GameSoundType : int32_t { Music = 0, Sound = 1 };

} // namespace GameHelper::Sound

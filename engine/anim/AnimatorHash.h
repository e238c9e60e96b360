#pragma once
// Animation state and trigger names become 32-bit ids once (CRC-32 of the
// name), so the game's tables and the controllers agree on them.

#include <cstdint>
#include <string_view>

namespace Engine {

constexpr int32_t StringToHash(std::string_view name) {
    uint32_t crc = 0xFFFFFFFFu;
    for (const char ch : name) {
        crc ^= static_cast<uint8_t>(ch);
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return static_cast<int32_t>(~crc);
}

} // namespace Engine

/*
 * Expands one 64-bit seed into four words of state, steps them with xoshiro256** and shapes the
 * bits into whole or real numbers. Draws of all kinds advance the same state, so one draw more or
 * less, even a rejected one, shifts every draw after it.
 */
#include "engine/core/Random.h"

namespace Engine {
namespace {
uint64_t SplitMix(uint64_t& x) {
    uint64_t z = (x += 0x9e3779b97f4a7c15ull);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    return z ^ (z >> 31);
}
uint64_t Rotl(uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }
} // namespace

void Random::InitState(uint64_t seed) {
    _seed = seed;
    uint64_t x = seed;
    for (auto& s : _state) s = SplitMix(x);
}

// xoshiro256**
uint64_t Random::NextBits() {
    const uint64_t result = Rotl(_state[1] * 5, 7) * 9;
    const uint64_t t = _state[1] << 17;
    _state[2] ^= _state[0];
    _state[3] ^= _state[1];
    _state[1] ^= _state[2];
    _state[0] ^= _state[3];
    _state[2] ^= t;
    _state[3] = Rotl(_state[3], 45);
    return result;
}

int Random::RangeInclusive(int min, int max) {
    if (max < min) return min;
    // Taken in 64 bits, as the full int range gives 2^32, which no int holds. From -2 to 3 the
    // span is 6, and an r with r % 6 = 5 gives 3.
    const uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(max) - min) + 1;
    // Rejection keeps every value equally likely.
    const uint64_t limit = UINT64_MAX - UINT64_MAX % span;
    uint64_t r;
    do r = NextBits();
    while (r >= limit);
    return static_cast<int>(static_cast<int64_t>(min) + static_cast<int64_t>(r % span));
}

int Random::Range(int min, int max) { return max <= min ? min : RangeInclusive(min, max - 1); }

float Random::value() {
    // 24 random bits over 2^24 - 1 steps reach both 0 and 1.
    return static_cast<float>(NextBits() >> 40) / 16777215.0f;
}

float Random::Range(float min, float max) { return min + (max - min) * value(); }

} // namespace Engine

#pragma once
// The one random number source of a run. Seed it (the --seed flag does) and
// every draw of the run repeats exactly. The distributions are our own, so a
// seed gives the same draws with any standard library.

#include <cstdint>

namespace Engine {

class Random {
public:
    static void InitState(uint64_t seed);
    static uint64_t seed() { return _seed; }

    // Whole number from min to max, both included.
    static int RangeInclusive(int min, int max);
    // Whole number from min (included) to max (excluded); min when max <= min.
    static int Range(int min, int max);
    // Real number between min and max, both included.
    static float Range(float min, float max);
    // Real number between 0 and 1, both included.
    static float value();

    static uint64_t NextBits();

private:
    static inline uint64_t _seed = 0x6b6f7276616e65ull;
    static inline uint64_t _state[4] = {0x9e3779b97f4a7c15ull, 0xbf58476d1ce4e5b9ull, 0x94d049bb133111ebull,
                                        0x2545f4914f6cdd1dull};
};

} // namespace Engine

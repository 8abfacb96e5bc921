#pragma once
// The engine's random source, one per world; seedable (--seed), unseeded by default.

#include <cstdint>

namespace engine {

class Random {
public:
    static void InitState(uint32_t seed);
    /// Integer in [min, max); min when max <= min.
    static int Range(int min, int max);
    /// Float in [min, max].
    static float Range(float min, float max);
    static float value();
    /// Reseeds the current world's generator: with the default seed, or unseeded.
    static void Reset();
    /// The seed of every world's generator from now on (the program's --seed); also
    /// reseeds the current one.
    static void SetDefaultSeed(uint32_t seed);
};

} // namespace engine

#pragma once
// The engine's one random source; seedable (--seed), unseeded by default.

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
    /// Back to an unseeded state (or the seed given by SetDefaultSeed).
    static void Reset();
    /// A seed every Reset uses from now on (the program's --seed).
    static void SetDefaultSeed(uint32_t seed);
};

} // namespace engine

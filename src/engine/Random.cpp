#include "engine/Random.h"

#include <optional>
#include <random>

namespace engine {
namespace {
std::mt19937& Gen() {
    static std::mt19937 gen{std::random_device{}()};
    return gen;
}
std::optional<uint32_t>& DefaultSeed() {
    static std::optional<uint32_t> seed;
    return seed;
}
} // namespace

void Random::InitState(uint32_t seed) { Gen().seed(seed); }

int Random::Range(int min, int max) {
    if (max <= min) return min;
    std::uniform_int_distribution<int> d(min, max - 1);
    return d(Gen());
}

float Random::Range(float min, float max) {
    if (max <= min) return min;
    std::uniform_real_distribution<float> d(min, max);
    return d(Gen());
}

float Random::value() { return Range(0.0f, 1.0f); }

void Random::Reset() {
    if (DefaultSeed()) Gen().seed(*DefaultSeed());
    else Gen().seed(std::random_device{}());
}

void Random::SetDefaultSeed(uint32_t seed) {
    DefaultSeed() = seed;
    Gen().seed(seed);
}

} // namespace engine

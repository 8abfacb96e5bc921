#include "engine/Random.h"

#include <optional>
#include <random>

#include "engine/World.h"

namespace engine {
namespace {
// The default seed is the program's choice (--seed) and outlives worlds; each world
// draws from a generator of its own, seeded with it when the world first draws.
std::optional<uint32_t>& DefaultSeed() {
    static std::optional<uint32_t> seed;
    return seed;
}
struct Generator {
    std::mt19937 gen{DefaultSeed() ? *DefaultSeed() : std::random_device{}()};
};
std::mt19937& Gen() {
    if (World::HasCurrent()) return WorldLocal<Generator>().gen;
    static Generator outside;
    return outside.gen;
}
} // namespace

void Random::InitState(uint32_t seed) {
    Gen().seed(seed);
}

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

float Random::value() {
    return Range(0.0f, 1.0f);
}

void Random::Reset() {
    Gen().seed(DefaultSeed() ? *DefaultSeed() : std::random_device{}());
}

void Random::SetDefaultSeed(uint32_t seed) {
    DefaultSeed() = seed;
    Gen().seed(seed);
}

} // namespace engine

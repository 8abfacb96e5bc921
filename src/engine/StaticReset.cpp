#include "engine/StaticReset.h"

#include <vector>

namespace engine {
namespace {
std::vector<std::function<void()>>& Resets() {
    static std::vector<std::function<void()>> resets;
    return resets;
}
} // namespace

void StaticReset::Add(std::function<void()> reset) {
    Resets().push_back(std::move(reset));
}

void StaticReset::RunAll() {
    // By index: a reset may register further resets.
    auto& resets = Resets();
    for (size_t i = resets.size(); i-- > 0;)
        resets[i]();
}

} // namespace engine

#include "engine/StaticReset.h"

#include <vector>

namespace engine {
namespace {
std::vector<std::function<void()>>& Resets() {
    static std::vector<std::function<void()>> resets;
    return resets;
}
} // namespace

void StaticReset::Add(std::function<void()> reset) { Resets().push_back(std::move(reset)); }

void StaticReset::RunAll() {
    // A reset may register further resets (a singleton created by another's teardown);
    // walk by index so the list may grow.
    auto& resets = Resets();
    for (size_t i = resets.size(); i-- > 0;) resets[i]();
}

} // namespace engine

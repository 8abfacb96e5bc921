/*
 * Answers from the current world's fixed value when one is set, otherwise by asking the system on
 * each call.
 */
#include "engine/Reachability.h"

#include "engine/SystemReachability.h"
#include "engine/World.h"

namespace engine {
namespace {

class ReachabilityState : public WorldService {
public:
    // Empty by default, and emptied again by passing an empty value to SetOverride.
    std::optional<NetworkReachability> fixed;
};

} // namespace

NetworkReachability Reachability::internetReachability() {
    auto& s = World::Current().GetService<ReachabilityState>();
    return s.fixed ? *s.fixed : SystemReachability();
}

void Reachability::SetOverride(std::optional<NetworkReachability> value) {
    World::Current().GetService<ReachabilityState>().fixed = value;
}

} // namespace engine

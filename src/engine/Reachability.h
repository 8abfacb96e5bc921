#pragma once
// The device's network reachability, as the retry of the network screen asks it.
// Desktop runs look for a network interface that is up and carries an address (other
// than loopback); tests and the driver may fix the answer.
//
// The override belongs to the current World.

#include <optional>

namespace engine {

enum class NetworkReachability {
    NotReachable = 0,
    ReachableViaCarrierDataNetwork = 1,
    ReachableViaLocalAreaNetwork = 2
};

class Reachability {
public:
    /// The fixed answer if one is set, else what the interfaces say.
    static NetworkReachability internetReachability();
    /// Fixes the answer (empty: ask the interfaces again).
    static void SetOverride(std::optional<NetworkReachability> value);
};

} // namespace engine

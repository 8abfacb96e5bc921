#pragma once
// What the system says of the network, for Reachability: on the desktop an interface
// that is up, running and not the loopback one; in the browser, whether the browser
// counts itself online.

#include "engine/Reachability.h"

namespace engine {

NetworkReachability SystemReachability();

} // namespace engine

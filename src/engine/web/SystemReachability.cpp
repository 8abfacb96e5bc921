#include "engine/SystemReachability.h"

#include <emscripten.h>

namespace engine {
namespace {

// clang-format off
EM_JS(int, dragons_browser_online, (), {
    return typeof navigator === 'undefined' || navigator.onLine !== false ? 1 : 0;
});
// clang-format on

} // namespace

// The browser knows only online or not, never how: a page that loaded came over a
// network of some kind, which the game treats as the local one.
NetworkReachability SystemReachability() {
    return dragons_browser_online() ? NetworkReachability::ReachableViaLocalAreaNetwork
                                    : NetworkReachability::NotReachable;
}

} // namespace engine

/*
 * Records a change of pause or focus before invoking its listeners, so they read the new state; a
 * repeated value raises nothing.
 */
#include "engine/ApplicationEvents.h"

namespace engine {

ApplicationEvents& ApplicationEvents::Current() {
    return World::Current().GetService<ApplicationEvents>();
}

void ApplicationEvents::SetPaused(bool paused) {
    if (paused == paused_) return;
    paused_ = paused;
    onPause.Invoke(paused);
}

void ApplicationEvents::SetFocused(bool focused) {
    if (focused == focused_) return;
    focused_ = focused;
    onFocus.Invoke(focused);
}

} // namespace engine

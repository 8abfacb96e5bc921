#pragma once
// Window and system events a front end reports to the game: the application lost or
// regained the focus, or was paused (minimised, hidden) and resumed. Headless runs
// never raise them. Listeners run on the main thread, before the next frame's step.

#include "engine/EventSystem.h"
#include "engine/World.h"

namespace engine {

class ApplicationEvents : public WorldService {
public:
    /// The events of the current world (created on first use).
    static ApplicationEvents& Current();

    bool paused() const { return paused_; }
    bool focused() const { return focused_; }
    /// Raises onPause(paused) when the state changes.
    void SetPaused(bool paused);
    /// Raises onFocus(focused) when the state changes.
    void SetFocused(bool focused);

    UIEvent<bool> onPause;
    UIEvent<bool> onFocus;

private:
    bool paused_ = false;
    bool focused_ = true;
};

} // namespace engine

#pragma once
// Vibration through the Android vibrator service, honouring the player's vibration
// switch. Without the service (desktop) every call does nothing.

#include <cstdint>
#include <memory>

#include "core/Singleton.h"
#include "engine/AndroidBridge.h"

class VibrateTools : public Singleton<VibrateTools> {
public:
    /// Binds the vibrator of the current activity, once.
    void Init() override;
    /// Vibrates for msecond milliseconds when the switch is exactly 1.
    void StartVibrate(int64_t msecond);
    void Cancel();
    void Dispose() override {}

    bool HasVibrator() const { return vibrator != nullptr; }

private:
    std::shared_ptr<engine::AndroidActivity> playerActivityClass; // the activity of the player
    std::shared_ptr<engine::Vibrator> vibrator;                   // null when unavailable
};

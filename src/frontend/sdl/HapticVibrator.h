#pragma once
// Vibration on desktop: the engine's vibrator service answered by a short SDL haptic
// rumble. Offered through the platform bridge only when SDL finds a haptic device, so
// without one vibration does nothing, as on a phone without a vibrator.

#include <memory>

#include <SDL.h>

#include "engine/AndroidBridge.h"

namespace frontend {

class HapticVibrator : public engine::Vibrator {
public:
    /// The first haptic device that can rumble, or null.
    static std::shared_ptr<HapticVibrator> Open();
    explicit HapticVibrator(SDL_Haptic* haptic) : haptic_(haptic) {}
    ~HapticVibrator() override;

    void vibrate(int64_t milliseconds) override;
    void cancel() override;

private:
    SDL_Haptic* haptic_;
};

/// The desktop's stand-in for the phone's activity: it hands out the vibrator.
class DesktopActivity : public engine::AndroidActivity {
public:
    explicit DesktopActivity(std::shared_ptr<HapticVibrator> vibrator) : vibrator_(std::move(vibrator)) {}
    std::shared_ptr<engine::AndroidService> getSystemService(const std::string& name) override {
        return name == "vibrator" ? vibrator_ : nullptr;
    }

private:
    std::shared_ptr<HapticVibrator> vibrator_;
};

} // namespace frontend

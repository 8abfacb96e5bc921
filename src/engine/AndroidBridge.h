#pragma once
// The bridge to the Android activity: its system services and display metrics. There
// is no activity on desktop (currentActivity() is null); an Android front end installs
// the real one, and tests install FakeAndroidActivity with a RecordingVibrator. Each
// new World removes the installed activity.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace engine {

/// A system service object handed out by the activity.
class AndroidService {
public:
    virtual ~AndroidService() = default;
};

/// The "vibrator" service.
class Vibrator : public AndroidService {
public:
    virtual void vibrate(int64_t milliseconds) = 0;
    virtual void cancel() = 0;
};

class AndroidActivity {
public:
    virtual ~AndroidActivity() = default;
    /// The named system service ("vibrator"), or null when the device has none.
    virtual std::shared_ptr<AndroidService> getSystemService(const std::string& name) = 0;
    /// Display metrics density (1 = 160 dpi).
    virtual float displayDensity() const { return 1; }
};

class AndroidBridge {
public:
    /// The player's current activity ("currentActivity"); null off Android.
    static std::shared_ptr<AndroidActivity> currentActivity();
    static void SetCurrentActivity(std::shared_ptr<AndroidActivity> activity);
};

/// A vibrator that records its calls.
class RecordingVibrator : public Vibrator {
public:
    void vibrate(int64_t milliseconds) override { vibrations.push_back(milliseconds); }
    void cancel() override { ++cancels; }
    std::vector<int64_t> vibrations;
    int cancels = 0;
};

/// An activity with whatever services a test gives it.
class FakeAndroidActivity : public AndroidActivity {
public:
    std::map<std::string, std::shared_ptr<AndroidService>> services;
    float density = 2.75f;
    std::shared_ptr<AndroidService> getSystemService(const std::string& name) override {
        auto it = services.find(name);
        return it == services.end() ? nullptr : it->second;
    }
    float displayDensity() const override { return density; }
};

} // namespace engine

#pragma once
// Delivery of SDK callbacks: every SDK result arrives on the main thread at the start
// of a frame (the Input phase), never inside the call that asked for it. Delays run on
// unscaled time, so an SDK keeps working while the game's time scale is 0.

#include <functional>
#include <string_view>
#include <vector>

#include "engine/World.h"

namespace sdk {

/// A delay or duration from the settings, in seconds: the fallback when the value is
/// missing, not a number, negative or infinite.
double SettingSeconds(std::string_view key, double fallback);

class Scheduler : public engine::WorldService {
public:
    explicit Scheduler(engine::World& world);
    ~Scheduler() override;
    Scheduler(const Scheduler&) = delete;
    Scheduler& operator=(const Scheduler&) = delete;

    /// The current world's scheduler, created on first use.
    static Scheduler& Current();

    /// Runs fn once the unscaled seconds have passed, at the earliest in the next frame.
    /// Returns an id for Cancel.
    int After(double seconds, std::function<void()> fn);
    void Cancel(int id);
    /// Runs fn at the start of every frame until Cancel.
    int EveryFrame(std::function<void()> fn);
    int pendingCount() const { return static_cast<int>(entries_.size()); }

private:
    struct Entry {
        int id;
        double due;
        bool repeat;
        std::function<void()> fn;
    };
    void Tick();

    engine::World& world_;
    engine::Subscription hook_;
    int nextId_ = 1;
    std::vector<Entry> entries_;
};

} // namespace sdk

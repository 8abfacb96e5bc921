/*
 * Queues callbacks and runs them from a hook on the world's Input phase. After and EveryFrame
 * append entries, Cancel only empties an entry's function, and Tick runs what is due, then erases
 * the emptied entries. Callbacks can therefore schedule or cancel others while Tick is still
 * working through its list.
 */
#include "sdk/SdkScheduler.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/Debug.h"
#include "engine/Settings.h"

namespace sdk {

double SettingSeconds(std::string_view key, double fallback) {
    std::string text = engine::Settings::Get(key, "");
    if (text.empty()) return fallback;
    try {
        // Reads a leading number, so "2s" gives 2; text such as "abc" throws and ends in the
        // fallback.
        double v = std::stod(text);
        return std::isfinite(v) && v >= 0 ? v : fallback;
    } catch (const std::exception&) {
        return fallback;
    }
}

Scheduler::Scheduler(engine::World& world) : world_(world) {
    hook_ = world_.AddPhaseHook(engine::FramePhase::Input, [this] { Tick(); });
}

Scheduler::~Scheduler() = default;

Scheduler& Scheduler::Current() {
    return engine::World::Current().GetService<Scheduler>();
}

int Scheduler::After(double seconds, std::function<void()> fn) {
    int id = nextId_++;
    entries_.push_back({id, world_.clock().unscaledTime + std::max(0.0, seconds), false, std::move(fn)});
    return id;
}

int Scheduler::EveryFrame(std::function<void()> fn) {
    int id = nextId_++;
    entries_.push_back({id, 0, true, std::move(fn)});
    return id;
}

void Scheduler::Cancel(int id) {
    for (auto& e : entries_)
        if (e.id == id) e.fn = nullptr;
}

void Scheduler::Tick() {
    double now = world_.clock().unscaledTime + 1e-9;
    int lastId = nextId_ - 1; // anything scheduled during this tick waits for the next
    // Holds ids, not iterators, because a callback may append to entries_ and move its storage.
    std::vector<int> due;
    for (const auto& e : entries_)
        if (e.fn && e.id <= lastId && (e.repeat || e.due <= now)) due.push_back(e.id);
    // Earliest first; ties in the order they were asked for.
    std::stable_sort(due.begin(), due.end(), [this](int a, int b) {
        auto find = [this](int id) {
            return std::find_if(entries_.begin(), entries_.end(),
                                [id](const Entry& e) { return e.id == id; });
        };
        return find(a)->due < find(b)->due;
    });
    for (int id : due) {
        auto it = std::find_if(entries_.begin(), entries_.end(), [id](const Entry& e) { return e.id == id; });
        if (it == entries_.end() || !it->fn) continue;
        // The function leaves the entry before it runs, so a callback that cancels itself or grows
        // entries_ does not destroy the code being executed. A one-shot is emptied first and goes
        // away even if it throws.
        std::function<void()> fn = it->repeat ? it->fn : std::move(it->fn);
        if (!it->repeat) it->fn = nullptr;
        try {
            fn();
        } catch (const std::exception& ex) {
            engine::Debug::LogException(ex.what());
        }
    }
    std::erase_if(entries_, [](const Entry& e) { return !e.fn; });
}

} // namespace sdk

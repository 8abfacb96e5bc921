#pragma once
// Deprecated: the old registry of process-wide resets, kept only so that code written
// against it still builds. New state belongs to the world (engine::WorldLocal, a
// Singleton or a MonoSingleton; docs/architecture.md), which needs no reset. Functions
// added here still run, most recently added first, whenever a World is made.

#include <functional>

namespace engine {

class StaticReset {
public:
    [[deprecated(
        "keep the state in the world (engine::WorldLocal) instead of a static with a reset")]] static void
    Add(std::function<void()> reset);
    /// Runs every registered reset function (World's constructor does).
    static void RunAll();
};

} // namespace engine

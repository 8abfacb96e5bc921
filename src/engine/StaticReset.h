#pragma once
// A registry of functions that put process-wide state (singletons, static tables)
// back to its first-use condition. A new engine World runs them all, so every test
// starts from a fresh world.

#include <functional>

namespace engine {

class StaticReset {
public:
    /// Adds a reset function; it stays registered for the life of the process.
    static void Add(std::function<void()> reset);
    /// Runs every registered reset function, most recently added first.
    static void RunAll();
};

} // namespace engine

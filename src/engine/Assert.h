#pragma once
// Programmer mistakes (a broken invariant, an empty handle dereferenced): a checked
// condition that writes an assert line and stops the program. Tests replace the hook
// (with one that throws, say) to show that a mistake is caught.

#include <functional>

namespace engine {

using AssertHook =
    std::function<void(const char* condition, const char* message, const char* file, int line)>;

/// Installs the hook called on a failed check; an empty hook restores the default
/// (log the assert line, then abort). Returns the hook it replaced.
AssertHook SetAssertHook(AssertHook hook);

/// Calls the hook; aborts if the hook returns.
[[noreturn]] void AssertFailed(const char* condition, const char* message, const char* file, int line);

} // namespace engine

#define DRAGONS_ASSERT(condition, message)                                                                   \
    ((condition) ? static_cast<void>(0) : ::engine::AssertFailed(#condition, message, __FILE__, __LINE__))

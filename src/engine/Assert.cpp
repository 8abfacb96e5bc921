#include "engine/Assert.h"

#include <cstdlib>
#include <string>
#include <utility>

#include "engine/Debug.h"

namespace engine {
namespace {
// Not world state: a check may fail with no world, and the hook belongs to the program.
AssertHook& Hook() {
    static AssertHook hook;
    return hook;
}
} // namespace

AssertHook SetAssertHook(AssertHook hook) {
    return std::exchange(Hook(), std::move(hook));
}

void AssertFailed(const char* condition, const char* message, const char* file, int line) {
    if (const AssertHook& hook = Hook()) hook(condition, message, file, line);
    Debug::LogAssert(std::string(message) + " (" + condition + ", " + file + ":" + std::to_string(line) +
                     ")");
    std::abort();
}

} // namespace engine

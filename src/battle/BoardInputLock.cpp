/*
 * Keeps the lock as a flag in the current world's storage, so worlds do not share it.
 */
#include "battle/BoardInputLock.h"

#include "engine/World.h"

namespace {
struct LockState {
    bool locked = false;
};
} // namespace

void BoardInputLock::SetLocked(bool locked) {
    engine::WorldLocal<LockState>().locked = locked;
}

bool BoardInputLock::IsLocked() {
    const LockState* s = engine::FindWorldLocal<LockState>();
    return s && s->locked;
}

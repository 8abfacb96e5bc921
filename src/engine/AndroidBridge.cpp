/*
 * Keeps the installed activity per world, with one static slot for calls made while no world is
 * current.
 */
#include "engine/AndroidBridge.h"

#include "engine/World.h"

namespace engine {
namespace {
std::shared_ptr<AndroidActivity>& Slot() {
    struct ActivitySlot {
        std::shared_ptr<AndroidActivity> activity;
    };
    // An activity installed outside a world is not seen from inside one.
    if (World::HasCurrent()) return WorldLocal<ActivitySlot>().activity;
    static ActivitySlot outside;
    return outside.activity;
}
} // namespace

std::shared_ptr<AndroidActivity> AndroidBridge::currentActivity() {
    return Slot();
}

void AndroidBridge::SetCurrentActivity(std::shared_ptr<AndroidActivity> activity) {
    Slot() = std::move(activity);
}

} // namespace engine

#include "engine/AndroidBridge.h"

#include "engine/StaticReset.h"

namespace engine {
namespace {
std::shared_ptr<AndroidActivity>& Slot() {
    static std::shared_ptr<AndroidActivity> slot = [] {
        StaticReset::Add([] { Slot().reset(); });
        return std::shared_ptr<AndroidActivity>();
    }();
    return slot;
}
} // namespace

std::shared_ptr<AndroidActivity> AndroidBridge::currentActivity() {
    return Slot();
}

void AndroidBridge::SetCurrentActivity(std::shared_ptr<AndroidActivity> activity) {
    Slot() = std::move(activity);
}

} // namespace engine

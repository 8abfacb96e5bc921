/*
 * Init binds the device service, and as long as none is bound the null pointer turns later calls
 * into no-ops.
 */
#include "services/VibrateTools.h"

#include "player/UserdataCtrl.h"

void VibrateTools::Init() {
    playerActivityClass = engine::AndroidBridge::currentActivity();
    if (!playerActivityClass) return;
    // The cast gives null for a service of another type.
    vibrator = std::dynamic_pointer_cast<engine::Vibrator>(playerActivityClass->getSystemService("vibrator"));
}

void VibrateTools::StartVibrate(int64_t msecond) {
    if (!vibrator || UserdataCtrl::Instance()->VibState() != 1) return;
    vibrator->vibrate(msecond);
}

void VibrateTools::Cancel() {
    if (vibrator) vibrator->cancel();
}

/*
 * Open tries the haptic devices in index order and keeps the first whose rumble initialises,
 * closing each one that fails; the returned object owns the open handle until its destructor
 * closes it.
 */
#include "frontend/sdl/HapticVibrator.h"

#include <algorithm>

namespace frontend {

std::shared_ptr<HapticVibrator> HapticVibrator::Open() {
    if (!SDL_WasInit(SDL_INIT_HAPTIC) && SDL_InitSubSystem(SDL_INIT_HAPTIC) != 0) return nullptr;
    for (int i = 0; i < SDL_NumHaptics(); ++i) {
        SDL_Haptic* h = SDL_HapticOpen(i);
        if (!h) continue;
        if (SDL_HapticRumbleSupported(h) == SDL_TRUE && SDL_HapticRumbleInit(h) == 0)
            return std::make_shared<HapticVibrator>(h);
        SDL_HapticClose(h);
    }
    return nullptr;
}

HapticVibrator::~HapticVibrator() {
    if (haptic_) SDL_HapticClose(haptic_);
}

void HapticVibrator::vibrate(int64_t milliseconds) {
    if (milliseconds <= 0) return;
    // The cap comes before the narrowing to Uint32, so a huge 64-bit length cannot wrap: 5000
    // rumbles for 2000 ms.
    SDL_HapticRumblePlay(haptic_, 0.6f, static_cast<Uint32>(std::min<int64_t>(milliseconds, 2000)));
}

void HapticVibrator::cancel() {
    SDL_HapticRumbleStop(haptic_);
}

} // namespace frontend

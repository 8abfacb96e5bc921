#pragma once
// Easing curves: map a tween's linear progress t in [0, 1] to the eased progress.
//
// Every curve starts at exactly 0 and ends at exactly 1, so a tween always lands on
// its end value (and, played backwards, on its start value). Back and Elastic
// overshoot in between; the Flash family blinks between the ends.

namespace tween {

enum class Ease {
    Unset, // the tween keeps the library default (OutQuad for tweeners, Linear for sequences)
    Linear,
    InSine,
    OutSine,
    InOutSine,
    InQuad,
    OutQuad,
    InOutQuad,
    InCubic,
    OutCubic,
    InOutCubic,
    InBack,
    OutBack,
    InOutBack,
    InElastic,
    OutElastic,
    InOutElastic,
    InBounce,
    OutBounce,
    InOutBounce,
    Flash,
    InFlash,
    OutFlash,
    InOutFlash,
};

/// Overshoot of the Back curves; for the Flash curves, the number of flashes (rounded up).
inline constexpr float kDefaultOvershoot = 1.70158f;
/// Period of the Elastic curves (0 picks 0.3); for the Flash curves, the power of the
/// flashes' envelope in -1..1 (0 keeps it linear, above 0 delays it, below 0 hastens it).
inline constexpr float kDefaultPeriod = 0.0f;
/// The ease a tweener gets when none is set.
inline constexpr Ease kDefaultEase = Ease::OutQuad;

/// Eased progress for linear progress t (clamped to 0..1).
/// overshoot and period shape Back, Elastic and Flash as described above.
float Evaluate(Ease ease, float t, float overshoot = kDefaultOvershoot, float period = kDefaultPeriod);

} // namespace tween

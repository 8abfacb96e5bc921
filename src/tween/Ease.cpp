#include "tween/Ease.h"

#include <algorithm>
#include <cmath>

namespace tween {
namespace {

constexpr float kPi = 3.14159265358979f;

// The Out and InOut forms are built from an In curve by mirroring it.
template <class In>
float Out(In in, float t) {
    return 1 - in(1 - t);
}
template <class In>
float InOut(In in, float t) {
    return t < 0.5f ? in(2 * t) / 2 : 1 - in(2 - 2 * t) / 2;
}

float BackIn(float t, float s) {
    return t * t * ((s + 1) * t - s);
}

// A ball dropped onto the end value that keeps half its speed at each bounce: one fall
// and three bounces, each arc a parabola; the first fall lasts one time unit.
float BounceOut(float t) {
    constexpr float restitution = 0.5f;
    constexpr int bounces = 3;
    float total = 1, arc = restitution;
    for (int i = 0; i < bounces; ++i, arc *= restitution)
        total += 2 * arc;
    float s = t * total;
    if (s < 1) return s * s;
    s -= 1;
    float half = restitution;
    for (int i = 1; i < bounces && s >= 2 * half; ++i) {
        s -= 2 * half;
        half *= restitution;
    }
    float d = s - half;
    return 1 - half * half + d * d;
}

// Decaying oscillation around the end value; amplitude a >= 1 and phase chosen so that
// the curve leaves 0 at t = 0 and rises first.
float ElasticOut(float t, float amplitude, float period) {
    float a = std::max(1.0f, amplitude);
    float p = period > 0 ? period : 0.3f;
    float phase = std::acos(1 / a);
    return 1 - a * std::exp2(-10 * t) * std::cos(2 * kPi * t / p + phase);
}

// Flashing: a wave that reaches the end value `flashes` times, the last time at t = 1.
struct FlashShape {
    int halfWaves;
    float power;
    FlashShape(float overshoot, float period) {
        int flashes = static_cast<int>(std::ceil(std::clamp(overshoot, 1.0f, 100.0f) - 1e-4f));
        halfWaves = 2 * std::max(1, flashes) - 1;
        power = std::exp2(std::clamp(period, -1.0f, 1.0f));
    }
    float Wave(float t) const { return 0.5f - 0.5f * std::cos(kPi * halfWaves * t); }
    float Envelope(float t) const { return power == 1 ? t : std::pow(t, power); }
    /// Flashes that grow from nothing to full height.
    float In(float t) const { return Envelope(t) * Wave(t); }
    /// Full flashes that settle on the end value.
    float Out(float t) const { return 1 - Envelope(1 - t) * (1 - Wave(t)); }
};

} // namespace

float Evaluate(Ease ease, float t, float overshoot, float period) {
    if (!(t > 0)) return 0; // also catches NaN
    if (t >= 1) return 1;
    auto quad = [](float x) { return x * x; };
    auto cubic = [](float x) { return x * x * x; };
    auto sine = [](float x) { return 1 - std::cos(x * kPi / 2); };
    auto back = [overshoot](float x) { return BackIn(x, overshoot); };
    auto elastic = [overshoot, period](float x) { return 1 - ElasticOut(1 - x, overshoot, period); };
    auto bounce = [](float x) { return 1 - BounceOut(1 - x); };
    switch (ease) {
    case Ease::Linear:
        return t;
    case Ease::InSine:
        return sine(t);
    case Ease::OutSine:
        return Out(sine, t);
    case Ease::InOutSine:
        return InOut(sine, t);
    case Ease::InQuad:
        return quad(t);
    case Ease::Unset:
    case Ease::OutQuad:
        return Out(quad, t);
    case Ease::InOutQuad:
        return InOut(quad, t);
    case Ease::InCubic:
        return cubic(t);
    case Ease::OutCubic:
        return Out(cubic, t);
    case Ease::InOutCubic:
        return InOut(cubic, t);
    case Ease::InBack:
        return back(t);
    case Ease::OutBack:
        return Out(back, t);
    case Ease::InOutBack:
        return InOut(back, t);
    case Ease::InElastic:
        return elastic(t);
    case Ease::OutElastic:
        return ElasticOut(t, overshoot, period);
    case Ease::InOutElastic:
        return InOut(elastic, t);
    case Ease::InBounce:
        return bounce(t);
    case Ease::OutBounce:
        return BounceOut(t);
    case Ease::InOutBounce:
        return InOut(bounce, t);
    case Ease::Flash:
        return FlashShape(overshoot, period).Wave(t);
    case Ease::InFlash:
        return FlashShape(overshoot, period).In(t);
    case Ease::OutFlash:
        return FlashShape(overshoot, period).Out(t);
    case Ease::InOutFlash: {
        FlashShape f(overshoot, period);
        return t < 0.5f ? f.In(2 * t) / 2 : 0.5f + f.Out(2 * t - 1) / 2;
    }
    }
    return t;
}

} // namespace tween

#include <gtest/gtest.h>

#include <cmath>
#include <tuple>
#include <vector>

#include "tween/Ease.h"

using tween::Ease;
using tween::Evaluate;

namespace {
const std::vector<Ease> kAll = {
    Ease::Unset,      Ease::Linear,       Ease::InSine,    Ease::OutSine,    Ease::InOutSine,
    Ease::InQuad,     Ease::OutQuad,      Ease::InOutQuad, Ease::InCubic,    Ease::OutCubic,
    Ease::InOutCubic, Ease::InBack,       Ease::OutBack,   Ease::InOutBack,  Ease::InElastic,
    Ease::OutElastic, Ease::InOutElastic, Ease::InBounce,  Ease::OutBounce,  Ease::InOutBounce,
    Ease::Flash,      Ease::InFlash,      Ease::OutFlash,  Ease::InOutFlash,
};
} // namespace

// A tween must land exactly on its end (and, played backwards, its start) value, and a
// curve with a gap would make a visible jump mid-tween.
TEST(EaseTest, EveryCurveRunsContinuouslyFromExactlyZeroToExactlyOne) {
    for (float overshoot : {tween::kDefaultOvershoot, 3.0f}) {
        for (Ease e : kAll) {
            SCOPED_TRACE(static_cast<int>(e));
            EXPECT_EQ(Evaluate(e, 0, overshoot), 0.0f);
            EXPECT_EQ(Evaluate(e, 1, overshoot), 1.0f);
            EXPECT_EQ(Evaluate(e, -0.5f, overshoot), 0.0f);
            EXPECT_EQ(Evaluate(e, 1.5f, overshoot), 1.0f);
            float previous = 0, largestStep = 0;
            for (int i = 1; i <= 10000; ++i) {
                float v = Evaluate(e, i / 10000.0f, overshoot);
                largestStep = std::max(largestStep, std::fabs(v - previous));
                previous = v;
            }
            EXPECT_LT(largestStep, 0.01f);
        }
    }
}

TEST(EaseTest, CurvesHaveTheirShape) {
    const float third = 1.0f / 3, twoThirds = 2.0f / 3;
    const std::vector<std::tuple<Ease, float, float>> cases = {
        {Ease::Linear, 0.25f, 0.25f},
        {Ease::Unset, 0.5f, 0.75f}, // the default is OutQuad
        {Ease::OutQuad, 0.5f, 0.75f},
        {Ease::InQuad, 0.5f, 0.25f},
        {Ease::InOutQuad, 0.25f, 0.125f},
        {Ease::InOutQuad, 0.75f, 0.875f},
        {Ease::InCubic, 0.5f, 0.125f},
        {Ease::OutSine, 0.5f, std::sin(3.14159265f / 4)},
        // the ball touches the end value after its first fall, then bounces to a quarter
        {Ease::OutBounce, 1 / 2.75f, 1.0f},
        {Ease::OutBounce, 1.5f / 2.75f, 0.75f},
        {Ease::InBounce, 1 - 1.5f / 2.75f, 0.25f},
        // two flashes by default: full height at a third, back to the start, full again
        {Ease::Flash, third, 1.0f},
        {Ease::Flash, twoThirds, 0.0f},
        {Ease::InFlash, third, third},
        {Ease::InFlash, twoThirds, 0.0f},
        {Ease::OutFlash, third, 1.0f},
        {Ease::OutFlash, twoThirds, twoThirds},
        {Ease::InOutFlash, 0.5f, 0.5f},
    };
    for (auto [e, t, expected] : cases) {
        SCOPED_TRACE(static_cast<int>(e));
        EXPECT_NEAR(Evaluate(e, t), expected, 1e-4f) << "t = " << t;
    }
    EXPECT_LT(Evaluate(Ease::InBack, 0.3f), 0.0f);
    EXPECT_GT(Evaluate(Ease::OutBack, 0.7f), 1.0f);
    EXPECT_GT(Evaluate(Ease::OutElastic, 0.15f), 1.0f);
    // three flashes: full height at 1/5 and 3/5 of the way as well
    EXPECT_NEAR(Evaluate(Ease::Flash, 0.2f, 3), 1.0f, 1e-4f);
    EXPECT_NEAR(Evaluate(Ease::Flash, 0.4f, 3), 0.0f, 1e-4f);
}

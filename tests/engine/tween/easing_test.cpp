/*
 * Checks the easing curves, which map progress from 0 to 1 onto an eased value. One test walks the
 * enum for rules that hold for each curve; the other compares chosen points with known results.
 */
#include "engine/tween/easing.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using eng::tween::Ease;
using eng::tween::Evaluate;

TEST(TweenEasing, EveryCurveIsExactAtItsEndsAndNamed) {
    // Relies on the enumerators running from 0 to kEaseCount - 1 without gaps.
    for (int i = 0; i < eng::tween::kEaseCount; ++i) {
        const Ease e = static_cast<Ease>(i);
        EXPECT_EQ(Evaluate(e, 0.0f), 0.0f) << EaseName(e);
        EXPECT_EQ(Evaluate(e, 1.0f), 1.0f) << EaseName(e);
        // Input outside 0 to 1 is clamped to the nearer end, and NaN counts as 0.
        EXPECT_EQ(Evaluate(e, -3.0f), 0.0f) << EaseName(e);
        EXPECT_EQ(Evaluate(e, 7.0f), 1.0f) << EaseName(e);
        EXPECT_EQ(Evaluate(e, NAN), 0.0f) << EaseName(e);
        // Continuous near both ends.
        EXPECT_NEAR(Evaluate(e, 1e-4f), 0.0f, 1e-2f) << EaseName(e);
        EXPECT_NEAR(Evaluate(e, 1.0f - 1e-4f), 1.0f, 1e-2f) << EaseName(e);
        EXPECT_EQ(eng::tween::EaseFromName(EaseName(e)), e);
    }
    EXPECT_FALSE(eng::tween::EaseFromName("Wobbly").has_value());
}

TEST(TweenEasing, KnownValues) {
    struct Case {
        Ease ease;
        float t, value;
    };
    // InOutQuad at 0.25 is 2 * 0.25 * 0.25 = 0.125. InBack and OutBack leave the 0 to 1 range and
    // mirror each other: 1 - (-0.0876975) = 1.0876975.
    const Case cases[] = {
        {Ease::Linear, 0.25f, 0.25f},      {Ease::InQuad, 0.5f, 0.25f},
        {Ease::OutQuad, 0.5f, 0.75f},      {Ease::InOutQuad, 0.25f, 0.125f},
        {Ease::InOutQuad, 0.5f, 0.5f},     {Ease::InCubic, 0.5f, 0.125f},
        {Ease::OutCubic, 0.5f, 0.875f},    {Ease::InOutCubic, 0.5f, 0.5f},
        {Ease::InOutSine, 0.5f, 0.5f},     {Ease::OutSine, 0.5f, std::sqrt(0.5f)},
        {Ease::InBack, 0.5f, -0.0876975f}, {Ease::OutBack, 0.5f, 1.0876975f},
        {Ease::InOutBack, 0.5f, 0.5f},     {Ease::OutBounce, 0.5f, 0.765625f},
    };
    for (const Case& c : cases) EXPECT_NEAR(Evaluate(c.ease, c.t), c.value, 1e-5f) << EaseName(c.ease);
}

}  // namespace

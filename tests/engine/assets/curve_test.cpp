/*
 * Checks keyframe curves: their values between, at and beyond the keys, and how keys are stored.
 * The first test builds a new curve for each row of a table and evaluates it at one time. The
 * second covers two ready-made curve shapes and keys added one at a time.
 */
#include "engine/assets/curve.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {

using eng::AnimationCurve;
using eng::CurveKey;

struct CurveCase {
    const char* name;
    std::vector<CurveKey> keys;
    float time;
    float expected;
};

constexpr float kInf = std::numeric_limits<float>::infinity();

TEST(AssetCurve, EvaluatesHermiteSegmentsClampedAtTheEnds) {
    // A key reads time, value, in tangent, out tangent. With flat tangents a segment from 0 to 1
    // is 3s^2 - 2s^3, so s = 0.25 gives 0.1875 - 0.03125 = 0.15625.
    const std::vector<CurveKey> ease = {{0, 0, 0, 0}, {1, 1, 0, 0}};
    const std::vector<CurveKey> hill = {{0, 0, 0, 0}, {1, 10, 0, 0}, {2, 0, 0, 0}};
    const CurveCase cases[] = {
        {"no keys gives 0", {}, 0.5f, 0.0f},
        {"one key everywhere", {{1, 3, 5, 5}}, -4.0f, 3.0f},
        {"one key after it", {{1, 3, 5, 5}}, 9.0f, 3.0f},
        {"before the first key", ease, -1.0f, 0.0f},
        {"after the last key", ease, 7.0f, 1.0f},
        {"at the first key", ease, 0.0f, 0.0f},
        {"at the last key", ease, 1.0f, 1.0f},
        {"flat tangents ease at a quarter", ease, 0.25f, 0.15625f},
        {"flat tangents halfway", ease, 0.5f, 0.5f},
        {"middle key time", hill, 1.0f, 10.0f},
        {"second segment", hill, 1.5f, 5.0f},
        // span 2, s = 0.5: 0.125*2*2 (out tangent) + 0.5*4
        {"out tangent scaled by the span", {{0, 0, 0, 2}, {2, 4, 0, 0}}, 1.0f, 2.5f},
        // 0.5*1 - 0.125*1*3
        {"in tangent of the next key", {{0, 0, 0, 0}, {1, 1, 3, 0}}, 0.5f, 0.125f},
        {"unit tangents make a line", {{0, 0, 1, 1}, {1, 1, 1, 1}}, 0.25f, 0.25f},
        {"keys given out of order", {{1, 1, 0, 0}, {0, 0, 0, 0}}, 0.25f, 0.15625f},
        {"infinite tangent holds the value", {{0, 2, 0, kInf}, {1, 5, 0, 0}}, 0.75f, 2.0f},
        {"NaN time gives the first value", ease, std::nanf(""), 0.0f},
    };
    for (const CurveCase& c : cases) {
        AnimationCurve curve(c.keys);
        // The row's name goes into the message because all rows fail on this same line.
        EXPECT_NEAR(curve.Evaluate(c.time), c.expected, 1e-6f) << c.name;
    }
}

TEST(AssetCurve, BuildersAndAddedKeys) {
    // The slope is (20 - 10) / (2 - 0) = 5, so time 0.5 gives 10 + 2.5.
    EXPECT_FLOAT_EQ(AnimationCurve::Linear(0, 10, 2, 20).Evaluate(0.5f), 12.5f);
    EXPECT_FLOAT_EQ(AnimationCurve::Constant(4).Evaluate(100), 4.0f);

    AnimationCurve curve;
    // Time 2 goes in first and time 1 last, so the checks below pass only if the keys are kept in
    // time order.
    curve.AddKey({2, 20, 0, 0});
    curve.AddKey({0, 0, 0, 0});
    curve.AddKey({1, 10, 0, 0});
    ASSERT_EQ(curve.Keys().size(), 3u);
    EXPECT_EQ(curve.Keys()[0].time, 0.0f);
    EXPECT_EQ(curve.Keys()[1].time, 1.0f);
    EXPECT_EQ(curve.Keys()[2].time, 2.0f);
}

}  // namespace

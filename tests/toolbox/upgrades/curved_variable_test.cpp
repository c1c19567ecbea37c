/*
 * Checks variables that map a rate through a curve onto the range from min to max, in a float and
 * an int form. Evaluate() computes min + c * (max - min), where c is the curve's value, and then
 * clamps; the tables pin the clamping order, the rounding and the results for NaN, infinity and
 * extreme ints. LogInterval() and LogValue() are checked through captured log lines, including
 * steps that would otherwise loop forever.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/assets/field_io.h"
#include "engine/log/log.h"
#include "toolbox/upgrades/curved_variable.h"

namespace toolbox {
namespace {

const float kNaN = std::numeric_limits<float>::quiet_NaN();
const float kInf = std::numeric_limits<float>::infinity();

// A variable whose curve gives `c` at every rate.
template <class V, class T>
V Make(T min, T max, float c) {
    // The bounds go in through the field loader, as authored data would, and the curve is then
    // replaced through the pointer found by its field name.
    V variable;
    nlohmann::json data = {{"min", min}, {"max", max}};
    eng::assets::LoadContext ctx("test");
    EXPECT_TRUE(eng::assets::LoadObjectFields(variable, data, ctx));
    *eng::FindCurveField(variable, "curve") = eng::AnimationCurve::Constant(c);
    return variable;
}

TEST(ToolboxCurvedVariable, FloatEvaluationClampsTheLowerBoundFirst) {
    struct Case {
        float min, max, c, expected;
    };
    // Rows with min above max reveal the order of the checks. For 10, 5 and c = 0.5 the value 7.5
    // is below min and yields 10 without being held to max; for c = 0 the value 10 is not below
    // min but is above max, so it yields 5.
    const std::vector<Case> cases = {
        {2, 10, 0.5f, 6},   {2, 10, 1.25f, 10}, {2, 10, -0.5f, 2},
        {2, 10, 0, 2},      {2, 10, 1, 10},     {10, 5, 0.5f, 10},  // 7.5 is below min
        {10, 5, 0, 5},      {3, 3, 0.7f, 3},    {3, 3, 5, 3},
        {0, 1, 0.1f, 0.1f}, {2, 10, kInf, 10},  {2, 10, -kInf, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.min << " " << c.max << " c=" << c.c);
        const auto variable = Make<CurvedFloatVariable>(c.min, c.max, c.c);
        EXPECT_EQ(variable.Evaluate(0.3f), c.expected);
        EXPECT_EQ(variable.Min(), c.min);
        EXPECT_EQ(variable.Max(), c.max);
    }
    // Single precision in the stated order: 0.1 + 0.7 * (1.1 - 0.1).
    const auto odd = Make<CurvedFloatVariable>(0.1f, 1.1f, 0.7f);
    // volatile makes each intermediate result a stored float, so the compiler cannot fuse the
    // multiply with the add or keep extra precision, either of which could change the last bit.
    const volatile float difference = 1.1f - 0.1f;
    const volatile float product = 0.7f * difference;
    EXPECT_EQ(odd.Evaluate(0), 0.1f + product);
}

TEST(ToolboxCurvedVariable, IntEvaluationTruncatesAndNeverConvertsOutOfRange) {
    struct Case {
        int min, max;
        float c;
        int expected;
    };
    // A NaN result falls back to min. In the last row the product of -1 and -2^31 is 2^31, which
    // is not below min 0 but is above max, so the answer is max, INT_MIN.
    const std::vector<Case> cases = {
        {0, 10, 0.75f, 7},    // 7.5 truncated
        {-10, 0, 0.25f, -7},  // -7.5 truncated toward zero
        {0, 10, 1.5f, 10},
        {0, 10, -1, 0},
        {10, 0, 0.5f, 10},
        {5, 5, 0.9f, 5},
        {0, 10, kNaN, 0},
        {3, 10, kNaN, 3},
        {0, 0, kInf, 0},  // inf * 0 is NaN
        {0, 10, kInf, 10},
        {0, 10, -kInf, 0},
        // float(INT_MAX) is 2^31, one past the range: saturates.
        {0, INT_MAX, 1, INT_MAX},
        {INT_MIN, 0, 0, INT_MIN},
        // The integer difference wraps: INT_MAX - INT_MIN is -1.
        {INT_MIN, INT_MAX, 1, INT_MIN},
        {0, INT_MIN, -1, INT_MIN},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.min << " " << c.max << " c=" << c.c);
        EXPECT_EQ(Make<CurvedIntVariable>(c.min, c.max, c.c).Evaluate(0.5f), c.expected);
    }
}

TEST(ToolboxCurvedVariable, LogIntervalSamplesWhileBelowTheEnd) {
    auto variable = Make<CurvedFloatVariable>(2.0f, 10.0f, 0.0f);
    *eng::FindCurveField(variable, "curve") = eng::AnimationCurve::Linear(0, 0, 1, 1);
    struct Case {
        float from, to, step;
        std::vector<std::string> lines;
    };
    // The curve is now the line from (0, 0) to (1, 1), so the value is 2 + 8 * rate and 0.25 logs
    // 4. The end is exclusive: rate 1 is not logged.
    const std::vector<Case> cases = {
        {0,
         1,
         0.25f,
         {"Rate: 0 - Value: 2", "Rate: 0.25 - Value: 4", "Rate: 0.5 - Value: 6", "Rate: 0.75 - Value: 8"}},
        {1, 1, 0.25f, {}},
        {0.5f, 0, 0.25f, {}},
        // A step that does not advance the rate logs once and stops.
        {0, 1, 0, {"Rate: 0 - Value: 2"}},
        {0, 1, -0.5f, {"Rate: 0 - Value: 2"}},
        {0, 1, kNaN, {"Rate: 0 - Value: 2"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << " " << c.to << " " << c.step);
        eng::log::Capture capture;
        variable.LogInterval(c.from, c.to, c.step);
        EXPECT_EQ(capture.Texts(eng::log::Level::Info), c.lines);
    }
    {
        // Far from zero a small step is lost in the sum.
        eng::log::Capture capture;
        // Floats near 1e8 are 8 apart, so 1e8 + 1 rounds back to 1e8. The rate does not advance,
        // and the loop has to stop after one line.
        variable.LogInterval(1e8f, 2e8f, 1.0f);
        EXPECT_EQ(capture.Count(eng::log::Level::Info), 1);
    }

    eng::log::Capture capture;
    Make<CurvedIntVariable>(0, 10, 0.75f).LogValue(0.5f);
    EXPECT_EQ(capture.Texts(eng::log::Level::Info), (std::vector<std::string>{"Rate: 0.5 - Value: 7"}));
}

}  // namespace
}  // namespace toolbox

/*
 * Pins down how numbers, enums and placeholder patterns become text. FixedText rounds to a set
 * count of decimals, while FloatText gives the shortest text that reads back as the same float.
 * Format puts its arguments into placeholders such as {0} or {0:F2}, where the F formats round as
 * FixedText does. A placeholder it cannot fill stays in the text as written, with a warning.
 */
#include "engine/text/format.h"

#include "engine/log/log.h"
#include "engine/text/number_text.h"

#include <gtest/gtest.h>

#include <array>
#include <cfloat>
#include <limits>
#include <vector>

namespace demo {
enum class Phase { Collect, Battle, Result };
// Result has no entry, which gives the tests a value without a name. The parameter is unnamed
// because its type alone selects the overload.
constexpr std::array<eng::text::EnumEntry<Phase>, 2> EnumEntries(Phase) {
    return {{{Phase::Collect, "Collect"}, {Phase::Battle, "Battle"}}};
}
// Has no EnumEntries, so its text is the number, 4.
enum class Plain { A = 4 };
}  // namespace demo

namespace {

using eng::text::Format;

TEST(FixedText, RoundsHalfAwayFromZeroOnTheExactBinaryValue) {
    struct Case {
        double value;
        int decimals;
        const char* text;
    };
    // A tie is judged on the stored double: 0.125 is exact and goes up to 0.13, while 9.995 is
    // stored slightly below and stays at 9.99. 9.9951 carries into a new digit, 10.00. A result
    // that rounds to zero loses its minus sign, as -0.001 does.
    const std::vector<Case> cases = {
        {2.5, 0, "3"},
        {12.5, 0, "13"},
        {0.5, 0, "1"},
        {-2.5, 0, "-3"},
        {0.125, 2, "0.13"},
        {-0.125, 2, "-0.13"},
        {1.005, 2, "1.00"},  // stored as 1.00499999999999989...
        {2.675, 2, "2.67"},
        {1.0, 2, "1.00"},
        {9.995, 2, "9.99"},
        {9.9951, 2, "10.00"},
        {99.5, 0, "100"},
        {-0.001, 2, "0.00"},
        {-0.0, 1, "0.0"},
        {0.0, 0, "0"},
        {1e-320, 3, "0.000"},
        {123456789.0, 1, "123456789.0"},
        {0.3, 20, "0.29999999999999998890"},
        {std::numeric_limits<double>::infinity(), 2, "Infinity"},
        {std::nan(""), 1, "NaN"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(eng::text::FixedText(c.value, c.decimals), c.text) << c.value << " F" << c.decimals;
    // Floats are rounded on their own binary value: 0.125f is exact, 0.145f lies below the tie.
    EXPECT_EQ(eng::text::FixedText(static_cast<double>(0.125f), 2), "0.13");
    EXPECT_EQ(eng::text::FixedText(static_cast<double>(0.145f), 2), "0.14");
    // Stored slightly above the tie, so it goes up.
    EXPECT_EQ(eng::text::FixedText(static_cast<double>(0.155f), 2), "0.16");
}

TEST(FloatText, IsTheShortestRoundTrip) {
    struct Case {
        float value;
        const char* text;
    };
    // Unlike in FixedText, the sign of a zero is kept. 0.049999997f needs its eight digits, since
    // fewer would read back as another float.
    for (const Case c : std::vector<Case>{{0.1f, "0.1"},
                                          {0.049999997f, "0.049999997"},
                                          {-0.0f, "-0"},
                                          {3.0f, "3"},
                                          {1e20f, "1e+20"},
                                          {FLT_TRUE_MIN, "1e-45"},
                                          {std::numeric_limits<float>::quiet_NaN(), "NaN"},
                                          {-std::numeric_limits<float>::infinity(), "-Infinity"}}) {
        EXPECT_EQ(eng::text::FloatText(c.value), c.text);
    }
}

TEST(Format, PlaceholdersAndLiteralText) {
    struct Case {
        std::string text;
        const char* expected;
    };
    // F without a count means two decimals, and f works as F. Integers take F formats too (7
    // becomes 7.0), while a string ignores one. Braces have no escape: in {{0}} the inner {0} is
    // filled in and the outer pair stays, giving {1}. Braces around anything but a plain index,
    // such as {x} or {0 }, are copied.
    const std::vector<Case> cases = {
        {Format("Level {0}", 3), "Level 3"},
        {Format("{1} then {0} then {1}", "a", "b"), "b then a then b"},
        {Format("{0:F0}|{0:F2}|{0}", 2.5), "3|2.50|2.5"},
        {Format("{0:F0} {1:F0} {2:F0}", 12.5f, -2.5f, 0.5f), "13 -3 1"},
        {Format("{0:F2} {1:F2}", 0.125, 1.005), "0.13 1.00"},
        {Format("{0:F} {0:f1}", 1.0 / 3.0), "0.33 0.3"},
        {Format("{0} {1} {2}", 0.1f, 0.1, -0.0f), "0.1 0.1 -0"},
        {Format("{0:F1} {1:F3}", 7, -2), "7.0 -2.000"},
        {Format("{0} {1} {2}", -42, 18446744073709551615ull, static_cast<short>(5)),
         "-42 18446744073709551615 5"},
        {Format("{0}/{1}", true, false), "True/False"},
        {Format("{0} {1} {2} {3}", std::string("str"), std::string_view("view"), "lit", 'x'),
         "str view lit x"},
        {Format("{0} {1} {2}", demo::Phase::Battle, demo::Phase::Result, demo::Plain::A), "Battle 2 4"},
        {Format("<sprite=0> x{0} <color=#FFCC00>{1}</color>", 5, "gold"),
         "<sprite=0> x5 <color=#FFCC00>gold</color>"},
        {Format("{ {0} } {x} {} {0 } { 0} {{0}} }{", 1), "{ 1 } {x} {} {0 } { 0} {1} }{"},
        {Format("{0:F2}", "text"), "text"},
        {Format("100%"), "100%"},
        {Format("{0", 1), "{0"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.text, c.expected);
}

TEST(Format, MissingArgumentOrUnknownFormatIsCopiedWithOneWarning) {
    eng::log::Capture capture;
    for (int i = 0; i < 3; ++i) EXPECT_EQ(Format("Coins {0}, gems {1}", 10), "Coins 10, gems {1}");
    EXPECT_EQ(Format("Only {0}"), "Only {0}");
    EXPECT_EQ(Format("Sum {0:N2} {0:F100}", 1.5), "Sum {0:N2} {0:F100}");
    // Three patterns had trouble: the one formatted three times counts once, and so does the last,
    // though both of its placeholders are unsupported.
    ASSERT_EQ(capture.Count(eng::log::Level::Warning), 3) << "one per pattern, not per call";
    EXPECT_TRUE(capture.Contains(eng::log::Level::Warning, "Coins {0}, gems {1}"));
    EXPECT_TRUE(capture.Contains(eng::log::Level::Warning, "{1} has no argument (1 given)"));
    EXPECT_TRUE(capture.Contains(eng::log::Level::Warning, "{0:N2} has an unsupported format"));
}

TEST(EnumName, NamesAndBack) {
    EXPECT_EQ(eng::text::EnumName(demo::Phase::Collect), "Collect");
    // A value without an entry has an empty name, whereas Format falls back to its number, 2.
    EXPECT_EQ(eng::text::EnumName(demo::Phase::Result), "");
    EXPECT_EQ(eng::text::EnumFromName<demo::Phase>("Battle"), demo::Phase::Battle);
    EXPECT_EQ(eng::text::EnumFromName<demo::Phase>("battle"), std::nullopt);
    EXPECT_EQ(eng::text::EnumText(demo::Plain::A), "4");
}

}  // namespace

/*
 * Shows that a live Capture collects log lines with level and formatted text, in call order, and
 * that captures can nest.
 */
#include "engine/log/log.h"

#include <gtest/gtest.h>

namespace {

TEST(Log, CaptureRecordsLevelsAndTextInOrder) {
    eng::log::Capture capture;
    eng::log::Info("loaded {}", "Level01");
    eng::log::Warning("{} left", 3);
    eng::log::Error("broken");
    ASSERT_EQ(capture.Lines().size(), 3u);
    EXPECT_EQ(capture.Lines()[0].text, "loaded Level01");
    EXPECT_EQ(capture.Lines()[1].level, eng::log::Level::Warning);
    EXPECT_TRUE(capture.Contains(eng::log::Level::Error, "broken"));
    EXPECT_EQ(capture.Count(eng::log::Level::Info), 1);
}

TEST(Log, OutsideTextIsNeverAFormatString) {
    eng::log::Capture capture;
    // These braces would be malformed as a format string; passed as an argument they come through
    // untouched.
    const std::string authored = "{0} {bad";
    eng::log::Info("{}", authored);
    EXPECT_EQ(capture.Lines().at(0).text, authored);
}

TEST(Log, NestedCapturesBothSeeLines) {
    eng::log::Capture outer;
    {
        eng::log::Capture inner;
        eng::log::Info("x");
        EXPECT_EQ(inner.Lines().size(), 1u);
    }
    eng::log::Info("y");
    // Both x and y: the inner capture neither takes lines away nor ends the outer one.
    EXPECT_EQ(outer.Lines().size(), 2u);
}

}  // namespace

/*
 * Checks how a Screen weighs a requested orientation against the device's, refuses unusable values
 * and derives its safe area. Every Screen is built fresh, so the expected defaults (Portrait,
 * width 1080, 160 dpi) are those of a new object.
 */
#include "engine/input/screen.h"
#include "engine/log/log.h"

#include <gtest/gtest.h>

namespace eng {
namespace {

using O = ScreenOrientation;

TEST(Screen, OrientationNeverReportsAutoRotation) {
    const struct {
        O request;
        O device;  // then the device turns
        O current;
        O requested;
    } cases[] = {
        {O::LandscapeLeft, O::Portrait, O::LandscapeLeft, O::LandscapeLeft},
        {O::AutoRotation, O::LandscapeRight, O::LandscapeRight, O::AutoRotation},
        {O::PortraitUpsideDown, O::LandscapeLeft, O::PortraitUpsideDown, O::PortraitUpsideDown},
    };
    for (const auto& c : cases) {
        Screen s;
        s.SetOrientation(c.request);
        // A fixed request outlasts the turn. Under AutoRotation the current value becomes
        // LandscapeRight while the request still reads AutoRotation.
        s.SetDeviceOrientation(c.device);
        EXPECT_EQ(s.Orientation(), c.current) << ScreenOrientationName(c.request);
        EXPECT_EQ(s.RequestedOrientation(), c.requested);
    }
    EXPECT_EQ(static_cast<int>(O::AutoRotation), 5);
}

TEST(Screen, BadValuesAreRefusedWithAMessage) {
    log::Capture capture;
    Screen s;
    s.SetOrientation(static_cast<O>(0));
    s.SetDeviceOrientation(O::AutoRotation);
    s.SetSize(0, 100);
    s.SetDpi(-1);
    s.SetSafeArea({0, 0, NAN, 10});
    // One error for each refused call; the checks below show the defaults survived.
    EXPECT_EQ(capture.Texts(log::Level::Error).size(), 5u);
    EXPECT_EQ(s.Orientation(), O::Portrait);
    EXPECT_EQ(s.Width(), 1080);
    EXPECT_EQ(s.Dpi(), 160.0f);
}

TEST(Screen, SafeAreaFollowsTheSizeUntilSet) {
    Screen s;
    s.SetSize(800, 600);
    EXPECT_EQ(s.SafeArea(), (PixelRect{0, 0, 800, 600}));
    s.SetSafeArea({0, 40, 800, 520});
    s.SetSize(1600, 1200);
    // A set area is not rescaled: it stays 800 wide on a 1600 screen.
    EXPECT_EQ(s.SafeArea(), (PixelRect{0, 40, 800, 520}));
    s.ResetSafeArea();
    EXPECT_EQ(s.SafeArea(), s.Bounds());
}

}  // namespace
}  // namespace eng

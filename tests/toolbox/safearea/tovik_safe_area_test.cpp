/*
 * Checks how TovikSafeArea turns a rectangle in pixels into the anchors of its RectTransform, by
 * dividing its edges by the screen size. The rectangle is the one eng::Screen reports or, inside
 * the editor, that of the device chosen in the static Sim. The component applies it once on
 * activation and again in a later frame if the area, size or orientation has changed. Tests
 * therefore prepare the screen first, then make a panel and read its anchors, and call Step()
 * after each further change.
 */
#include "toolbox/safearea/tovik_safe_area.h"

#include <gtest/gtest.h>

#include "engine/assets/fields.h"
#include "engine/core/app_context.h"
#include "engine/core/scene_object.h"
#include "engine/input/screen.h"
#include "engine/log/log.h"
#include "engine/ui/rect_transform.h"
#include "tests/support/frame_fixture.h"

namespace toolbox {
namespace {

using Sim = TovikSafeArea::SimDevice;

// Values that Panel() copies into the component's fields of the same names before it becomes
// active.
struct Flags {
    bool conformX = true;
    bool conformY = true;
    bool logging = false;
};

class SafeAreaTest : public eng::test::FrameFixture {
  protected:
    SafeAreaTest() { RegisterSafeAreaClasses(eng::AppContext::Get()); }
    // Sim is static and would otherwise carry a simulated device over into the next test.
    ~SafeAreaTest() override { TovikSafeArea::Sim = Sim::None; }

    eng::Screen& screen() { return world().GetModule<eng::Screen>(); }

    // A panel whose component is created with the given flags.
    eng::ui::RectTransform* Panel(Flags flags = {}) {
        eng::SceneObject* object = Create("Panel");
        // Kept inactive while it is put together, so that the component first runs at
        // SetActive(true), with its RectTransform present and the flags already set.
        object->SetActive(false);
        auto* rect = object->AddComponent<eng::ui::RectTransform>();
        safeArea = object->AddComponent<TovikSafeArea>();
        *eng::FindBoolField(*safeArea, "ConformX") = flags.conformX;
        *eng::FindBoolField(*safeArea, "ConformY") = flags.conformY;
        *eng::FindBoolField(*safeArea, "Logging") = flags.logging;
        object->SetActive(true);
        return rect;
    }

    // The component of the latest Panel() call, owned by its scene object.
    TovikSafeArea* safeArea = nullptr;
};

// One row of the table below. An empty reported area stands for the whole screen.
struct SimCase {
    const char* name;
    bool insideEditor;
    Sim sim;
    int width, height;
    eng::PixelRect reported;  // what the screen says
    Flags flags;
    glm::vec2 anchorMin, anchorMax;
};

TEST_F(SafeAreaTest, AnchorsFollowTheReportedOrSimulatedArea) {
    // On a 1125 by 2436 screen this gives 102 / 2436 = 0.04187 for the lower anchor and (102 +
    // 2202) / 2436 = 0.94581 for the upper one, the same as the simulated iPhoneX in portrait.
    const eng::PixelRect notch{0, 102, 1125, 2202};
    // Simulated areas are fractions of the screen, so a 1000 by 1000 screen yields the same
    // anchors as a 2436 by 1125 one. A flag that is off stretches its axis to 0..1 and leaves the
    // other alone. In the last row, which is not simulated, {100, 200, 800, 1000} on 1000 by 2000
    // gives 0.1 and 0.1, then 900 / 1000 = 0.9 and 1200 / 2000 = 0.6.
    const SimCase cases[] = {
        {"iPhoneX portrait", true, Sim::iPhoneX, 1125, 2436, {}, {}, {0, 0.04187192f}, {1, 0.9458128f}},
        {"ConformY off", true, Sim::iPhoneX, 1125, 2436, {}, {true, false}, {0, 0}, {1, 1}},
        {"ConformX off in landscape", true, Sim::iPhoneX, 2436, 1125, {}, {false, true}, {0, 0.056f}, {1, 1}},
        {"iPhoneX landscape",
         true,
         Sim::iPhoneX,
         2436,
         1125,
         {},
         {},
         {0.054187194f, 0.056f},
         {0.054187194f + 0.89162564f, 1}},
        {"square screen is landscape",
         true,
         Sim::iPhoneX,
         1000,
         1000,
         {},
         {},
         {0.054187194f, 0.056f},
         {0.054187194f + 0.89162564f, 1}},
        {"iPhoneXsMax portrait",
         true,
         Sim::iPhoneXsMax,
         1242,
         2688,
         {},
         {},
         {0, 0.03794643f},
         {1, 0.03794643f + 0.9129464f}},
        {"Pixel LSL landscape cut-out right",
         true,
         Sim::Pixel3XL_LSL,
         2960,
         1440,
         {},
         {},
         {0, 0},
         {0.94222975f, 1}},
        {"Pixel LSR landscape cut-out left",
         true,
         Sim::Pixel3XL_LSR,
         2960,
         1440,
         {},
         {},
         {0.05777027f, 0},
         {1, 1}},
        {"Pixel LSR portrait", true, Sim::Pixel3XL_LSR, 1440, 2960, {}, {}, {0, 0}, {1, 0.94222975f}},
        {"outside the editor Sim has no effect",
         false,
         Sim::iPhoneX,
         1125,
         2436,
         notch,
         {},
         {0, 0.04187192f},
         {1, 0.9458128f}},
        {"no simulation inside the editor",
         true,
         Sim::None,
         1000,
         2000,
         {100, 200, 800, 1000},
         {},
         {0.1f, 0.1f},
         {0.9f, 0.6f}},
    };
    for (const SimCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The editor switch, Sim and the screen must all be set before Panel(), which applies the
        // area straight away.
        eng::AppContext::Get().SetInsideEditor(c.insideEditor);
        TovikSafeArea::Sim = c.sim;
        screen().SetSize(c.width, c.height);
        // The screen is shared by all rows, so the area is set again each time and none is left
        // over from the row before.
        if (c.reported.width > 0)
            screen().SetSafeArea(c.reported);
        else
            screen().SetSafeArea({0, 0, float(c.width), float(c.height)});
        const auto* rect = Panel(c.flags);
        EXPECT_FLOAT_EQ(rect->layout.anchorMin.x, c.anchorMin.x);
        EXPECT_FLOAT_EQ(rect->layout.anchorMin.y, c.anchorMin.y);
        EXPECT_FLOAT_EQ(rect->layout.anchorMax.x, c.anchorMax.x);
        EXPECT_FLOAT_EQ(rect->layout.anchorMax.y, c.anchorMax.y);
    }
}

TEST_F(SafeAreaTest, AppliesOnlyWhenAreaSizeOrOrientationChanges) {
    screen().SetSize(1000, 2000);
    // With auto rotation on, the change of device orientation further down becomes a change of
    // screen orientation that the component can see.
    screen().SetOrientation(eng::ScreenOrientation::AutoRotation);
    screen().SetSafeArea({0, 100, 1000, 1800});
    eng::log::Capture capture;
    auto* rect = Panel({.logging = true});
    // Each application logs one line, so the number of Info lines counts how often the area was
    // applied. Activation accounts for the first.
    ASSERT_EQ(capture.Count(eng::log::Level::Info), 1);
    EXPECT_EQ(capture.Texts(eng::log::Level::Info)[0],
              "New safe area applied to Panel: x=0, y=100, w=1000, h=1800 on full extents w=1000, h=2000");

    Step(2);
    EXPECT_EQ(capture.Count(eng::log::Level::Info), 1) << "two identical frames apply nothing";

    screen().SetDeviceOrientation(eng::ScreenOrientation::PortraitUpsideDown);
    // Spoils the anchors by hand, so that their return to 100 / 2000 = 0.05 proves they were
    // written again although area and size are the same.
    rect->layout.anchorMin = {0.5f, 0.5f};
    Step();
    EXPECT_EQ(capture.Count(eng::log::Level::Info), 2) << "orientation alone re-applies";
    EXPECT_FLOAT_EQ(rect->layout.anchorMin.y, 0.05f);

    // The stored area is the unadjusted one: turning a flag off waits for a change.
    *eng::FindBoolField(*safeArea, "ConformY") = false;
    Step();
    EXPECT_FLOAT_EQ(rect->layout.anchorMin.y, 0.05f);
    // The new height triggers an application, which now honours the flag: the vertical range
    // becomes 0 to 2000, and that adjusted area is what gets logged.
    screen().SetSafeArea({0, 100, 1000, 1700});
    Step();
    EXPECT_FLOAT_EQ(rect->layout.anchorMin.y, 0.0f);
    EXPECT_FLOAT_EQ(rect->layout.anchorMax.y, 1.0f);
    EXPECT_EQ(capture.Texts(eng::log::Level::Info).back(),
              "New safe area applied to Panel: x=0, y=0, w=1000, h=2000 on full extents w=1000, h=2000");

    screen().SetSize(2000, 1000);
    Step();
    // The four lines come from activation, orientation, area and size; clearing the flag added
    // none.
    EXPECT_EQ(capture.Count(eng::log::Level::Info), 4) << "a new size re-applies";
}

TEST_F(SafeAreaTest, NegativeAnchorChangesNothingButStillLogs) {
    screen().SetSize(1000, 2000);
    // The left anchor would be -10 / 1000 = -0.01, so the whole result is dropped and both anchors
    // keep the 0.5 they had before.
    screen().SetSafeArea({-10, 0, 1000, 2000});
    eng::log::Capture capture;
    auto* rect = Panel({.logging = true});
    EXPECT_EQ(rect->layout.anchorMin, glm::vec2(0.5f, 0.5f));
    EXPECT_EQ(rect->layout.anchorMax, glm::vec2(0.5f, 0.5f));
    EXPECT_EQ(capture.Count(eng::log::Level::Info), 1);

    // Above 1 is no bound.
    screen().SetSafeArea({100, 0, 1000, 2000});
    Step();
    // The right edge lies at (100 + 1000) / 1000 = 1.1 and is applied without being cut to 1.
    EXPECT_FLOAT_EQ(rect->layout.anchorMax.x, 1.1f);
}

TEST_F(SafeAreaTest, WithoutRectTransformTheObjectIsDestroyed) {
    eng::log::Capture capture;
    eng::SceneObject* object = Create("Loose");
    // The object is active, so the component looks for its RectTransform during this call, and the
    // object is already marked destroyed when it returns.
    object->AddComponent<TovikSafeArea>();
    EXPECT_TRUE(object->IsDestroyed());
    ASSERT_EQ(capture.Count(eng::log::Level::Error), 1);
    const std::string line = capture.Texts(eng::log::Level::Error)[0];
    EXPECT_NE(line.find("RectTransform"), std::string::npos) << line;
    EXPECT_TRUE(line.ends_with("Loose")) << line;
    // Further frames must not run the component again, which would repeat the error.
    Step(2);
    EXPECT_EQ(capture.Count(eng::log::Level::Error), 1);
}

}  // namespace
}  // namespace toolbox

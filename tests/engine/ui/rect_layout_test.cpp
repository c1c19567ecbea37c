/*
 * Checks the arithmetic that turns anchors, pivot, position and size into a pixel rectangle inside
 * a parent, and the corner offsets that are another view of the same values. It needs no world or
 * scene, as LayoutRect works from its two arguments alone.
 */
#include "engine/ui/rect_layout.h"

#include <gtest/gtest.h>

namespace eng::ui {
namespace {

// In the table below, a layout lists anchorMin, anchorMax, pivot, anchoredPosition and sizeDelta,
// in that order.
struct LayoutCase {
    const char* name;
    PixelRect parent;
    RectLayout layout;
    PixelRect expected;
};

// Builds a layout that fills its parent except for the given corner offsets. Negative offsetMax
// values inset the upper right corner.
RectLayout Stretch(glm::vec2 offsetMin, glm::vec2 offsetMax) {
    RectLayout l;
    l.anchorMin = {0, 0};
    l.anchorMax = {1, 1};
    l.sizeDelta = {0, 0};
    l.SetOffsetMin(offsetMin);
    l.SetOffsetMax(offsetMax);
    return l;
}

TEST(RectLayout, PixelRectFromAnchorsPivotAndOffsets) {
    const PixelRect screen{0, 0, 1080, 1920};
    const LayoutCase cases[] = {
        {"centred", screen, {{.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {0, 0}, {100, 50}}, {490, 935, 100, 50}},
        {"stretched fills the parent", screen, {{0, 0}, {1, 1}, {.5f, .5f}, {0, 0}, {0, 0}}, screen},
        {"stretched with inset offsets", screen, Stretch({10, 20}, {-30, -40}), {10, 20, 1040, 1860}},
        {"bottom left corner", screen, {{0, 0}, {0, 0}, {0, 0}, {15, 25}, {200, 100}}, {15, 25, 200, 100}},
        {"top right corner", screen, {{1, 1}, {1, 1}, {1, 1}, {-10, -10}, {100, 100}}, {970, 1810, 100, 100}},
        {"top left pivot", screen, {{0, 1}, {0, 1}, {0, 1}, {10, -10}, {50, 30}}, {10, 1880, 50, 30}},
        {"inside an offset parent", {100, 200, 400, 300},
         {{.25f, 0}, {.75f, 1}, {.5f, .5f}, {5, 0}, {-20, -20}}, {215, 210, 180, 280}},
        {"pivot shifts a stretched rect's position only", {100, 200, 400, 300},
         {{0, 0}, {1, 1}, {0, 0}, {10, 10}, {0, 0}}, {110, 210, 400, 300}},
    };
    for (const LayoutCase& c : cases) {
        SCOPED_TRACE(c.name);
        // For "inside an offset parent" the anchors span x 200 to 400, so the width is 200 - 20 =
        // 180. The pivot lands at 300 + 5 = 305, and the left edge at 305 - 90 = 215.
        const PixelRect r = LayoutRect(c.parent, c.layout);
        EXPECT_FLOAT_EQ(r.x, c.expected.x);
        EXPECT_FLOAT_EQ(r.y, c.expected.y);
        EXPECT_FLOAT_EQ(r.width, c.expected.width);
        EXPECT_FLOAT_EQ(r.height, c.expected.height);
    }
}

TEST(RectLayout, SettingOneCornerKeepsTheOther) {
    RectLayout l;
    l.pivot = {0.25f, 0.75f};
    l.anchoredPosition = {7, -3};
    l.sizeDelta = {40, 60};
    // The upper corner is position + (1 - pivot) * size: (7 + 30, -3 + 15) = (37, 12). Moving the
    // lower corner must change size and position together to keep it there.
    const glm::vec2 max = l.OffsetMax();
    l.SetOffsetMin({-50, -50});
    EXPECT_EQ(l.OffsetMin(), glm::vec2(-50, -50));
    EXPECT_EQ(l.OffsetMax(), max);
    l.SetOffsetMax({20, 30});
    EXPECT_EQ(l.OffsetMin(), glm::vec2(-50, -50));
    EXPECT_EQ(l.OffsetMax(), glm::vec2(20, 30));
    // With both anchors on one point the size is the distance between the corners: 20 + 50 = 70
    // and 30 + 50 = 80.
    EXPECT_EQ(l.sizeDelta, glm::vec2(70, 80));
}

}  // namespace
}  // namespace eng::ui

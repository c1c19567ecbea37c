/*
 * Keeps a UI panel inside the part of the screen that is free of cut-outs, by setting the panel's
 * anchors to fractions of the screen. Each frame it compares the safe area, screen size and
 * orientation with the last ones applied, and lays the panel out again only when one of them
 * differs. In the editor a simulated device can replace the real safe area, using tables of
 * normalised rectangles.
 */
#include "toolbox/safearea/tovik_safe_area.h"

#include "engine/assets/fields.h"
#include "engine/core/app_context.h"
#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/log/log.h"
#include "engine/text/format.h"
#include "engine/ui/rect_transform.h"

namespace toolbox {
namespace {

// The single-precision number nearest to the quotient.
float Fraction(double numerator, double denominator) {
    return static_cast<float>(numerator / denominator);
}

eng::PixelRect Normalized(double x, double y, double width, double height) {
    return {static_cast<float>(x), static_cast<float>(y), static_cast<float>(width),
            static_cast<float>(height)};
}

}  // namespace

// Each table holds the tall-screen rectangle first and the wide one second, as x, y, width and
// height in fractions of the screen. In the first entry the area starts at 102/2436 and ends at
// (102 + 2202)/2436, which leaves 132/2436 free above it.
TovikSafeArea::TovikSafeArea()
    : NSA_iPhoneX{{
          {0.0f, Fraction(102, 2436), 1.0f, Fraction(2202, 2436)},
          {Fraction(132, 2436), Fraction(63, 1125), Fraction(2172, 2436), Fraction(1062, 1125)},
      }},
      NSA_iPhoneXsMax{{
          {0.0f, Fraction(102, 2688), 1.0f, Fraction(2454, 2688)},
          {Fraction(132, 2688), Fraction(63, 1242), Fraction(2424, 2688), Fraction(1179, 1242)},
      }},
      NSA_Pixel3XL_LSL{{
          Normalized(0, 0, 1, 2789.0 / 2960.0),
          Normalized(0, 0, 2789.0 / 2960.0, 1),
      }},
      NSA_Pixel3XL_LSR{{
          Normalized(0, 0, 1, 2789.0 / 2960.0),
          Normalized(171.0 / 2960.0, 0, 2789.0 / 2960.0, 1),
      }} {}

void TovikSafeArea::Describe(eng::FieldVisitor& v) {
    Component::Describe(v);
    v.Field("ConformX", ConformX);
    v.Field("ConformY", ConformY);
    v.Field("Logging", Logging);
}

eng::Screen& TovikSafeArea::GetScreen() const {
    return GetWorld().GetModule<eng::Screen>();
}

void TovikSafeArea::OnCreated() {
    Panel = Object().GetComponent<eng::ui::RectTransform>();
    if (!Panel) {
        eng::log::Error("Cannot apply the safe area: there is no RectTransform on {}", Object().Name());
        // The whole object is destroyed, not just this component, and the return keeps Refresh
        // from running without a panel.
        GetWorld().Destroy(&Object());
        return;
    }
    Refresh();
}

void TovikSafeArea::OnFrame(float) {
    Refresh();
}

void TovikSafeArea::Refresh() {
    const eng::PixelRect r = GetSafeArea();
    const eng::Screen& screen = GetScreen();
    // ConformX and ConformY are not compared, so a change to them takes effect only when the area,
    // size or orientation next changes.
    if (r == LastSafeArea && screen.Width() == LastScreenSize.x && screen.Height() == LastScreenSize.y &&
        screen.Orientation() == LastOrientation) {
        return;
    }
    LastScreenSize = {screen.Width(), screen.Height()};
    LastOrientation = screen.Orientation();
    ApplySafeArea(r);
}

eng::PixelRect TovikSafeArea::GetSafeArea() {
    const eng::Screen& screen = GetScreen();
    if (!eng::AppContext::Get().InsideEditor() || Sim == SimDevice::None) return screen.SafeArea();

    const NormalizedAreas* table = nullptr;
    switch (Sim) {
        case SimDevice::iPhoneX:
            table = &NSA_iPhoneX;
            break;
        case SimDevice::iPhoneXsMax:
            table = &NSA_iPhoneXsMax;
            break;
        case SimDevice::Pixel3XL_LSL:
            table = &NSA_Pixel3XL_LSL;
            break;
        case SimDevice::Pixel3XL_LSR:
            table = &NSA_Pixel3XL_LSR;
            break;
        default:
            return screen.SafeArea();  // a value outside the enumeration simulates nothing
    }
    // A square screen counts as wide and takes the second rectangle.
    const eng::PixelRect& nsa = screen.Height() > screen.Width() ? (*table)[0] : (*table)[1];
    const float w = static_cast<float>(screen.Width());
    const float h = static_cast<float>(screen.Height());
    // On a 1080 x 1920 screen, the first table's y of 102/2436 becomes about 80.4 pixels and its
    // height about 1735.6.
    return {nsa.x * w, nsa.y * h, nsa.width * w, nsa.height * h};
}

void TovikSafeArea::ApplySafeArea(eng::PixelRect r) {
    // Stored before the axis overrides below, because Refresh compares it with the unmodified
    // area; storing the changed rectangle could make every frame look like a change.
    LastSafeArea = r;
    const eng::Screen& screen = GetScreen();
    const int W = screen.Width();
    const int H = screen.Height();
    // An axis that does not conform spans the full screen, so its anchors become 0 and 1.
    if (!ConformX) {
        r.x = 0.0f;
        r.width = static_cast<float>(W);
    }
    if (!ConformY) {
        r.y = 0.0f;
        r.height = static_cast<float>(H);
    }
    // A screen with no width or height would divide by zero, so the panel keeps its anchors.
    if (W > 0 && H > 0) {
        const float w = static_cast<float>(W);
        const float h = static_cast<float>(H);
        const glm::vec2 anchorMin{r.x / w, r.y / h};
        // On a 1000 x 2000 screen, the area x=0, y=100, w=1000, h=1800 gives anchors (0, 0.05) and
        // (1, 0.95).
        const glm::vec2 anchorMax{(r.x + r.width) / w, (r.y + r.height) / h};
        // A negative anchor leaves the panel as it was, and so does NaN, which fails each
        // comparison.
        if (anchorMin.x >= 0.0f && anchorMin.y >= 0.0f && anchorMax.x >= 0.0f && anchorMax.y >= 0.0f) {
            if (auto* panel = Panel.Get()) {
                panel->layout.anchorMin = anchorMin;
                panel->layout.anchorMax = anchorMax;
            }
        }
    }
    if (Logging) {
        eng::log::Info("{}",
                       eng::text::Format("New safe area applied to {0}: x={1}, y={2}, w={3}, h={4} on full "
                                         "extents w={5}, h={6}",
                                         Object().Name(), r.x, r.y, r.width, r.height, W, H));
    }
}

void RegisterSafeAreaClasses(eng::AppContext& app) {
    app.Classes().RegisterComponent<TovikSafeArea>("TovikSafeArea");
}

}  // namespace toolbox

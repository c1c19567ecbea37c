#pragma once
// Keeps a UI panel inside the screen's safe area by setting its rect's
// anchors to that area as fractions of the screen. Re-fits whenever the safe
// area, the screen size or the orientation changes; either axis may be left
// to fill the whole screen. Inside the editor it can pretend to be one of a
// few notched phones.

#include <array>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/input/pixel_rect.h"
#include "engine/input/screen.h"
#include "engine/text/enum_name.h"

#include <glm/vec2.hpp>

namespace eng {
class AppContext;
namespace ui {
class RectTransform;
}
}  // namespace eng

namespace toolbox {

class TovikSafeArea : public eng::Component {
  public:
    enum class SimDevice {
        None = 0,
        iPhoneX = 1,
        iPhoneXsMax = 2,
        Pixel3XL_LSL = 3,  // landscape cut-out at the right edge
        Pixel3XL_LSR = 4,  // landscape cut-out at the left edge
    };

    // The device simulated by every instance; read only inside the editor.
    static inline SimDevice Sim = SimDevice::None;

    TovikSafeArea();

    void Describe(eng::FieldVisitor& v) override;

  private:
    using NormalizedAreas = std::array<eng::PixelRect, 2>;  // portrait, landscape

    void OnCreated() override;
    void OnFrame(float dt) override;

    void Refresh();
    // In screen pixels.
    eng::PixelRect GetSafeArea();
    void ApplySafeArea(eng::PixelRect r);
    eng::Screen& GetScreen() const;

    NormalizedAreas NSA_iPhoneX;
    NormalizedAreas NSA_iPhoneXsMax;
    NormalizedAreas NSA_Pixel3XL_LSL;
    NormalizedAreas NSA_Pixel3XL_LSR;

    eng::Handle<eng::ui::RectTransform> Panel;
    eng::PixelRect LastSafeArea{0.0f, 0.0f, 0.0f, 0.0f};
    glm::ivec2 LastScreenSize{0, 0};
    eng::ScreenOrientation LastOrientation = eng::ScreenOrientation::AutoRotation;
    bool ConformX = true;
    bool ConformY = true;
    bool Logging = false;
};

constexpr std::array<eng::text::EnumEntry<TovikSafeArea::SimDevice>, 5> EnumEntries(
    TovikSafeArea::SimDevice) {
    using D = TovikSafeArea::SimDevice;
    return {{{D::None, "None"},
             {D::iPhoneX, "iPhoneX"},
             {D::iPhoneXsMax, "iPhoneXsMax"},
             {D::Pixel3XL_LSL, "Pixel3XL_LSL"},
             {D::Pixel3XL_LSR, "Pixel3XL_LSR"}}};
}

void RegisterSafeAreaClasses(eng::AppContext& app);

}  // namespace toolbox

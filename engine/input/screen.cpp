/*
 * Keeps the screen state whole: a setter tests its input first and, when the test fails, logs an
 * error and changes nothing. An accepted size is passed on to the render viewport if the screen
 * belongs to a world. Orientation is held as a request and a current value, and the request
 * decides whether device turns count.
 */
#include "engine/input/screen.h"

#include "engine/core/world.h"
#include "engine/log/log.h"
#include "engine/render/camera.h"

#include <cmath>

namespace eng {

namespace {
bool IsKnown(ScreenOrientation o) {
    const int v = static_cast<int>(o);
    return v >= 1 && v <= 5;
}
}  // namespace

std::string_view ScreenOrientationName(ScreenOrientation o) {
    switch (o) {
        case ScreenOrientation::Portrait: return "Portrait";
        case ScreenOrientation::PortraitUpsideDown: return "PortraitUpsideDown";
        case ScreenOrientation::LandscapeLeft: return "LandscapeLeft";
        case ScreenOrientation::LandscapeRight: return "LandscapeRight";
        case ScreenOrientation::AutoRotation: return "AutoRotation";
    }
    return "?";
}

// Pushes the default 1080 x 1920 at once, so the viewport agrees before the first SetSize.
Screen::Screen(World& world) : world_(&world) {
    world.GetModule<render::Viewport>().SetSize(float(width_), float(height_));
}

void Screen::SetSize(int width, int height) {
    if (width <= 0 || height <= 0) {
        log::Error("screen size {}x{} rejected: both sides must be positive", width, height);
        return;
    }
    width_ = width;
    height_ = height;
    if (world_) world_->GetModule<render::Viewport>().SetSize(float(width_), float(height_));
}

void Screen::SetSafeArea(PixelRect area) {
    // NaN < 0 is false, so the sign tests alone would let NaN through.
    if (!std::isfinite(area.x) || !std::isfinite(area.y) || !std::isfinite(area.width) ||
        !std::isfinite(area.height) || area.width < 0.0f || area.height < 0.0f) {
        log::Error("screen safe area rejected: it needs finite numbers and a non-negative size");
        return;
    }
    safeArea_ = area;
    safeAreaSet_ = true;
}

void Screen::SetOrientation(ScreenOrientation o) {
    if (!IsKnown(o)) {
        log::Error("screen orientation {} is not one of 1..5; ignored", static_cast<int>(o));
        return;
    }
    requested_ = o;
    // From Portrait, a request for AutoRotation leaves Portrait current until a device turn, say
    // to LandscapeLeft, replaces it.
    if (o != ScreenOrientation::AutoRotation) current_ = o;
}

void Screen::SetDeviceOrientation(ScreenOrientation o) {
    if (!IsKnown(o) || o == ScreenOrientation::AutoRotation) {
        log::Error("device orientation {} is not a real orientation; ignored", static_cast<int>(o));
        return;
    }
    // A turn reported under a fixed request is dropped, not remembered for a later AutoRotation.
    if (requested_ == ScreenOrientation::AutoRotation) current_ = o;
}

void Screen::SetDpi(float dpi) {
    if (!std::isfinite(dpi) || dpi <= 0.0f) {
        log::Error("screen dpi {} rejected: it must be a positive number", dpi);
        return;
    }
    dpi_ = dpi;
}

}  // namespace eng

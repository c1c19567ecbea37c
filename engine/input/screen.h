#pragma once
// The screen of one world: pixel size, safe area, orientation and density.
// The window host keeps it current; headless, tests and the runner set it.
// Set the size here rather than on the render viewport, which follows it.

#include "engine/input/pixel_rect.h"

#include <span>
#include <string_view>

namespace eng {

class World;

enum class ScreenOrientation {
    Portrait = 1,
    PortraitUpsideDown = 2,
    LandscapeLeft = 3,
    LandscapeRight = 4,
    AutoRotation = 5,  // a request only; never the current orientation
};

std::string_view ScreenOrientationName(ScreenOrientation o);

class Screen {
public:
    // Standalone (tests of the screen alone) or a world's, which also keeps
    // the world's render viewport at the screen's size.
    Screen() = default;
    explicit Screen(World& world);

    int Width() const { return width_; }
    int Height() const { return height_; }
    // The safe area follows the size until one is set explicitly.
    void SetSize(int width, int height);
    PixelRect Bounds() const { return PixelRect{0.0f, 0.0f, float(width_), float(height_)}; }

    PixelRect SafeArea() const { return safeAreaSet_ ? safeArea_ : Bounds(); }
    void SetSafeArea(PixelRect area);
    void ResetSafeArea() { safeAreaSet_ = false; }

    // The current orientation, never AutoRotation.
    ScreenOrientation Orientation() const { return current_; }
    // What the game asked for; may be AutoRotation.
    ScreenOrientation RequestedOrientation() const { return requested_; }
    // A fixed orientation applies at once; AutoRotation keeps the current one
    // and lets SetDeviceOrientation turn it.
    void SetOrientation(ScreenOrientation o);
    // The device was turned (host or test); applies only under AutoRotation.
    void SetDeviceOrientation(ScreenOrientation o);

    float Dpi() const { return dpi_; }
    void SetDpi(float dpi);

private:
    World* world_ = nullptr;
    int width_ = 1080;
    int height_ = 1920;
    bool safeAreaSet_ = false;
    PixelRect safeArea_{};
    ScreenOrientation current_ = ScreenOrientation::Portrait;
    ScreenOrientation requested_ = ScreenOrientation::Portrait;
    float dpi_ = 160.0f;
};

}  // namespace eng

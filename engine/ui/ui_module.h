#pragma once
// The UI of one world. It keeps the views and elements, runs the views' late
// pass (after-frame stage, order 200), answers the fingers' over-UI test,
// hands fingers to joysticks and turns a down and an up inside a button into
// a click in the input stage after the finger events (order 100).

#include "engine/core/disposable.h"
#include "engine/core/handle.h"
#include "engine/input/pixel_rect.h"

#include <glm/vec2.hpp>

#include <vector>

namespace eng {
class World;
class AppContext;
namespace input {
class Finger;
}
}  // namespace eng

namespace eng::ui {

class View;
class UiElement;
class Button;
class Joystick;

inline constexpr int kInputOrderUiClicks = 100;
inline constexpr int kLateOrderViews = 200;

class UiModule {
public:
    explicit UiModule(World& world);
    UiModule(const UiModule&) = delete;
    UiModule& operator=(const UiModule&) = delete;

    void AddView(View& view);
    void AddElement(UiElement& element);

    // The topmost live touch target under a screen point (later in the
    // hierarchy draws on top), or null.
    UiElement* HitTest(glm::vec2 screenPoint) const;
    bool IsOverUI(glm::vec2 screenPoint) const { return HitTest(screenPoint) != nullptr; }

    // Every live view, in the order they were created.
    std::vector<View*> Views() const;
    // Every element that is active and enabled, bottom first (for drawing).
    std::vector<UiElement*> ElementsInDrawOrder() const;

private:
    void OnFingerDown(const input::Finger& f);
    void OnFingerUpdate(const input::Finger& f);
    void OnFingerUp(const input::Finger& f);
    void RunClicks();
    void RunViews();

    struct Press {
        int finger;
        Handle<Button> button;
    };

    World& world_;
    std::vector<Handle<View>> views_;
    std::vector<Handle<UiElement>> elements_;
    std::vector<Handle<Joystick>> joysticks_;
    std::vector<Press> presses_;
    std::vector<Handle<Button>> clicks_;  // due in this frame's click stage
    Lifetime lifetime_;
};

// Puts the UI components and data assets in the class registry, and the
// views' Show and Hide in the bound-call registry. Repeating it is harmless.
void RegisterUiClasses(AppContext& app);

}  // namespace eng::ui

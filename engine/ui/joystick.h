#pragma once
// An on-screen stick. A finger that goes down inside its rect owns it until
// that finger's up. A fixed stick has its base at the rect's centre; a
// floating one puts its base where the finger went down (anywhere in the
// rect, which is then the touch area) and, with `dragBase`, drags the base
// along when the finger goes past the radius, so turning back answers at
// once. The axes are (finger - base) / radius, at most length 1, and 0 within
// the dead zone. With no owner, and once deactivated, both axes are 0.

#include "engine/ui/element.h"

#include <glm/vec2.hpp>

namespace eng::ui {

class Joystick : public UiElement {
public:
    // Authored: pixels; 0 or less uses half the base's smaller side (of the
    // rect for a fixed stick; a floating stick's rect is only its area, so it
    // uses a tenth of the rect's smaller side).
    float radius = 0.0f;
    // Authored: the base appears under the finger.
    bool floating = false;
    // Authored, for a floating stick: the base trails a finger that runs past the rim.
    bool dragBase = false;
    // Authored: a share of the radius (0 to 1) within which both axes are 0;
    // past it the axes rise from 0 so that no step shows at its edge.
    float deadZone = 0.0f;

    float Horizontal() const { return axes_.x; }
    float Vertical() const { return axes_.y; }
    glm::vec2 Axes() const { return axes_; }
    // Scripted input and tests; clamped to length 1 like a finger. Dropped
    // when a finger takes the stick or it is deactivated.
    void SetAxesForTests(float horizontal, float vertical);

    // The owning finger's id, or -1.
    int OwnerFinger() const { return owner_; }
    bool IsHeld() const { return owner_ >= 0; }
    float EffectiveRadius() const;
    // Where the base is, in screen pixels: the rect's centre for a fixed
    // stick; for a floating one where the last finger put it (the rect's
    // centre before any).
    glm::vec2 BaseCentre() const;
    // Whether the window draws the base: a fixed stick always, a floating
    // one while a finger holds it (scripted axes have no finger to show).
    bool ShowsBase() const;

    // Driven by the UI module from finger events.
    void Grab(int finger, glm::vec2 position);
    void Follow(glm::vec2 position);
    void Release();

    bool IsTouchTarget() const override { return true; }
    void OnEnabledChanged() override;
    void Describe(FieldVisitor& v) override;

private:
    glm::vec2 axes_{0.0f};
    glm::vec2 base_{0.0f};
    bool hasBase_ = false;
    int owner_ = -1;
};

}  // namespace eng::ui

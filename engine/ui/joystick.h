#pragma once
// An on-screen stick. A finger that goes down inside its base owns it until
// that finger's up; the axes are (finger - centre) / radius, at most length 1.
// With no owner, and once deactivated, both axes are 0.

#include "engine/ui/element.h"

#include <glm/vec2.hpp>

namespace eng::ui {

class Joystick : public UiElement {
public:
    // Authored: pixels; 0 or less uses half the base's smaller side.
    float radius = 0.0f;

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

    // Driven by the UI module from finger events.
    void Grab(int finger, glm::vec2 position);
    void Follow(glm::vec2 position);
    void Release();

    bool IsTouchTarget() const override { return true; }
    void OnEnabledChanged() override;
    void Describe(FieldVisitor& v) override;

private:
    glm::vec2 axes_{0.0f};
    int owner_ = -1;
};

}  // namespace eng::ui

/*
 * Turns finger positions into stick axes. Grab records the owner and, for a floating stick, the
 * base; Follow recomputes the axes from the finger, the base and the effective radius; Release
 * zeroes them but keeps the last base.
 */
#include "engine/ui/joystick.h"

#include "engine/core/scene_object.h"  // before fields.h, whose handle code needs it
#include "engine/assets/fields.h"
#include "engine/ui/joystick_axes.h"

#include <glm/geometric.hpp>

#include <algorithm>

namespace eng::ui {

float Joystick::EffectiveRadius() const {
    if (radius > 0.0f) return radius;
    const PixelRect r = ScreenRect();
    // For a rect of 300 by 200, a fixed stick gets 100 and a floating one 20.
    return std::min(r.width, r.height) * (floating ? 0.1f : 0.5f);
}

glm::vec2 Joystick::BaseCentre() const {
    if (floating && hasBase_) return base_;
    return ScreenRect().Center();
}

bool Joystick::ShowsBase() const { return !floating || IsHeld(); }

void Joystick::SetAxesForTests(float horizontal, float vertical) {
    // Centre 0 and radius 1 pass the input through as axes, shortening (3, 4) to (0.6, 0.8).
    axes_ = JoystickAxes({horizontal, vertical}, {0.0f, 0.0f}, 1.0f);
}

void Joystick::Grab(int finger, glm::vec2 position) {
    owner_ = finger;
    if (floating) {
        base_ = position;
        hasBase_ = true;
    }
    Follow(position);
}

void Joystick::Follow(glm::vec2 position) {
    const float r = EffectiveRadius();
    if (floating && dragBase && hasBase_ && r > 0.0f) {
        // The base trails a finger that runs past the rim, keeping it on the rim.
        const glm::vec2 away = position - base_;
        const float distance = glm::length(away);
        // With r 50 and the finger 80 to the right, the base moves 30 right.
        if (distance > r) base_ = position - away * (r / distance);
    }
    axes_ = JoystickAxes(position, BaseCentre(), r, deadZone);
}

void Joystick::Release() {
    owner_ = -1;
    axes_ = glm::vec2(0.0f);
}

void Joystick::OnEnabledChanged() {
    if (!IsActiveAndEnabled()) Release();
}

void Joystick::Describe(FieldVisitor& v) {
    UiElement::Describe(v);
    v.Field("radius", radius);
    v.Field("floating", floating);
    v.Field("dragBase", dragBase);
    v.Field("deadZone", deadZone);
}

}  // namespace eng::ui

#include "engine/ui/joystick.h"

#include "engine/core/scene_object.h"  // before fields.h, whose handle code needs it
#include "engine/assets/fields.h"
#include "engine/ui/joystick_axes.h"

#include <algorithm>

namespace eng::ui {

float Joystick::EffectiveRadius() const {
    if (radius > 0.0f) return radius;
    const PixelRect r = ScreenRect();
    return std::min(r.width, r.height) * 0.5f;
}

void Joystick::SetAxesForTests(float horizontal, float vertical) {
    axes_ = JoystickAxes({horizontal, vertical}, {0.0f, 0.0f}, 1.0f);
}

void Joystick::Grab(int finger, glm::vec2 position) {
    owner_ = finger;
    Follow(position);
}

void Joystick::Follow(glm::vec2 position) {
    axes_ = JoystickAxes(position, ScreenRect().Center(), EffectiveRadius());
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
}

}  // namespace eng::ui

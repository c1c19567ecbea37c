/*
 * Keeps an image's fill amount within 0 to 1 and hands its authored fields to the visitor.
 */
#include "engine/ui/image.h"

#include "engine/core/scene_object.h"  // before fields.h, whose handle code needs it
#include "engine/assets/fields.h"
#include "engine/ui/sprite.h"

#include <algorithm>
#include <cmath>

namespace eng::ui {

namespace {
float Clamp01(float v) { return std::isnan(v) ? 0.0f : std::clamp(v, 0.0f, 1.0f); }
}  // namespace

// Clamped on reading as well, because Describe passes the raw field to the visitor, past the
// setter.
float Image::FillAmount() const { return Clamp01(fillAmount_); }
void Image::SetFillAmount(float amount) { fillAmount_ = Clamp01(amount); }

void Image::Describe(FieldVisitor& v) {
    UiElement::Describe(v);
    v.Field("color", color);
    v.Field("sprite", sprite);
    v.Field("fillAmount", fillAmount_);
    v.Field("fillMethod", fillMethod);
    v.Field("raycastTarget", raycastTarget);
}

}  // namespace eng::ui

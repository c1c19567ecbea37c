#pragma once
// A drawn rectangle: a colour, an optional sprite and a fill amount.

#include "engine/text/enum_name.h"
#include "engine/core/math.h"
#include "engine/ui/element.h"

#include <array>

namespace eng::ui {

class Sprite;

enum class FillMethod { None, Horizontal, Radial };
constexpr std::array<text::EnumEntry<FillMethod>, 3> EnumEntries(FillMethod) {
    return {{{FillMethod::None, "None"}, {FillMethod::Horizontal, "Horizontal"}, {FillMethod::Radial, "Radial"}}};
}

class Image : public UiElement {
public:
    // Authored.
    Color color = Color::White();
    Sprite* sprite = nullptr;
    FillMethod fillMethod = FillMethod::None;
    bool raycastTarget = false;  // decorations do not swallow touches unless marked

    // Always within 0..1 (NaN reads as 0), also when authored or written
    // by name out of range.
    float FillAmount() const;
    void SetFillAmount(float amount);

    bool IsTouchTarget() const override { return raycastTarget; }
    void Describe(FieldVisitor& v) override;

private:
    float fillAmount_ = 1.0f;
};

}  // namespace eng::ui

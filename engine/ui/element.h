#pragma once
// Base of the drawn and touchable UI pieces. Every element has a
// RectTransform; the ones that take touches count as UI under a finger.

#include "engine/core/component.h"
#include "engine/input/pixel_rect.h"

namespace eng::ui {

class RectTransform;

class UiElement : public Component {
public:
    RectTransform& Rect() const;
    PixelRect ScreenRect() const;

    // Takes touches (a button, a joystick, an image marked as a target).
    virtual bool IsTouchTarget() const = 0;
    // Active, enabled and in no hidden or hiding view.
    bool IsLive() const;

    void OnCreated() override;
};

}  // namespace eng::ui

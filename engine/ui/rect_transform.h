#pragma once
// The rect of a UI element, laid out against the nearest ancestor that has a
// RectTransform; an element with none (or on a Canvas) uses the screen.

#include "engine/core/component.h"
#include "engine/input/pixel_rect.h"
#include "engine/ui/rect_layout.h"

namespace eng::ui {

class RectTransform : public Component {
public:
    RectLayout layout;

    // Screen pixels, origin bottom left. Computed on each call from the
    // ancestors' current layouts.
    PixelRect ScreenRect() const;
    // The rect this one is laid out against.
    PixelRect ParentRect() const;
    RectTransform* ParentRectTransform() const;

    glm::vec2 OffsetMin() const { return layout.OffsetMin(); }
    glm::vec2 OffsetMax() const { return layout.OffsetMax(); }
    void SetOffsetMin(glm::vec2 v) { layout.SetOffsetMin(v); }
    void SetOffsetMax(glm::vec2 v) { layout.SetOffsetMax(v); }

    void Describe(FieldVisitor& v) override;
};

// Marks a root of UI in screen space: its rect is the whole screen.
class Canvas : public Component {
public:
    void Describe(FieldVisitor& v) override;
};

}  // namespace eng::ui

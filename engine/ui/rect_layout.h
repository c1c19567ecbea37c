#pragma once
// Layout math of a rect element against its parent's pixel rect. Anchors and
// pivot are fractions of the parent (0,0 bottom left .. 1,1 top right); the
// anchored position is the pivot's offset from its anchor reference point;
// the size delta is what the rect adds to the span between its anchors.

#include "engine/input/pixel_rect.h"

#include <glm/vec2.hpp>

namespace eng::ui {

struct RectLayout {
    glm::vec2 anchorMin{0.5f, 0.5f};
    glm::vec2 anchorMax{0.5f, 0.5f};
    glm::vec2 pivot{0.5f, 0.5f};
    glm::vec2 anchoredPosition{0.0f, 0.0f};
    glm::vec2 sizeDelta{100.0f, 100.0f};

    // Offsets of the rect's corners from their anchors, in pixels.
    glm::vec2 OffsetMin() const { return anchoredPosition - sizeDelta * pivot; }
    glm::vec2 OffsetMax() const { return anchoredPosition + sizeDelta * (glm::vec2(1.0f) - pivot); }
    // Moves one corner and keeps the other where it was.
    void SetOffsetMin(glm::vec2 value);
    void SetOffsetMax(glm::vec2 value);
};

PixelRect LayoutRect(const PixelRect& parent, const RectLayout& layout);

}  // namespace eng::ui

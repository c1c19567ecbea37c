/*
 * Turns anchors, pivot, position and size delta into a pixel rect; the corner setters work the
 * math backwards, changing only sizeDelta and anchoredPosition.
 */
#include "engine/ui/rect_layout.h"

namespace eng::ui {

void RectLayout::SetOffsetMin(glm::vec2 value) {
    const glm::vec2 shift = value - OffsetMin();
    sizeDelta -= shift;
    // With pivot 0.5, raising the low corner by 10 shrinks the size by 10 and moves the pivot by
    // 5, so the high corner stays put: 5 - 10 * 0.5 = 0.
    anchoredPosition += shift * (glm::vec2(1.0f) - pivot);
}

void RectLayout::SetOffsetMax(glm::vec2 value) {
    const glm::vec2 shift = value - OffsetMax();
    sizeDelta += shift;
    anchoredPosition += shift * pivot;
}

PixelRect LayoutRect(const PixelRect& parent, const RectLayout& l) {
    const glm::vec2 origin = parent.Min();
    const glm::vec2 span = parent.Size();
    const glm::vec2 anchorLow = origin + span * l.anchorMin;
    const glm::vec2 anchorHigh = origin + span * l.anchorMax;
    const glm::vec2 size = (anchorHigh - anchorLow) + l.sizeDelta;
    const glm::vec2 reference = anchorLow + (anchorHigh - anchorLow) * l.pivot;
    const glm::vec2 low = reference + l.anchoredPosition - size * l.pivot;
    return PixelRect{low.x, low.y, size.x, size.y};
}

}  // namespace eng::ui

/*
 * Finds an element's screen rect by recursion up the hierarchy: each rect asks the nearest
 * ancestor with a RectTransform for its own, until a Canvas or the topmost one takes the screen
 * bounds. Nothing is cached, so a call costs the whole chain.
 */
#include "engine/ui/rect_transform.h"

#include "engine/core/scene_object.h"  // before fields.h, whose handle code needs it
#include "engine/assets/fields.h"
#include "engine/core/world.h"
#include "engine/input/screen.h"

namespace eng::ui {

RectTransform* RectTransform::ParentRectTransform() const {
    for (const Transform* t = Object().GetTransform().Parent(); t; t = t->Parent()) {
        if (auto* rt = t->Object().GetComponent<RectTransform>()) return rt;
    }
    return nullptr;
}

PixelRect RectTransform::ParentRect() const {
    if (RectTransform* parent = ParentRectTransform()) return parent->ScreenRect();
    return GetWorld().GetModule<Screen>().Bounds();
}

PixelRect RectTransform::ScreenRect() const {
    // A Canvas ignores its own layout values, and testing for it first ends the recursion before
    // an ancestor is asked.
    if (Object().GetComponent<Canvas>()) return GetWorld().GetModule<Screen>().Bounds();
    return LayoutRect(ParentRect(), layout);
}

void RectTransform::Describe(FieldVisitor& v) {
    Component::Describe(v);
    v.Field("anchorMin", layout.anchorMin);
    v.Field("anchorMax", layout.anchorMax);
    v.Field("pivot", layout.pivot);
    v.Field("anchoredPosition", layout.anchoredPosition);
    v.Field("sizeDelta", layout.sizeDelta);
}

void Canvas::Describe(FieldVisitor& v) { Component::Describe(v); }

}  // namespace eng::ui

#include "engine/ui/element.h"

#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_module.h"
#include "engine/ui/view.h"

namespace eng::ui {

RectTransform& UiElement::Rect() const {
    // Registered as required, so the loader and AddComponent put one first;
    // an element made another way gets one on first use.
    if (auto* rt = Object().GetComponent<RectTransform>()) return *rt;
    return *Object().AddComponent<RectTransform>();
}

PixelRect UiElement::ScreenRect() const { return Rect().ScreenRect(); }

bool UiElement::IsLive() const { return !IsDestroyed() && IsActiveAndEnabled() && !IsInHiddenView(Object()); }

void UiElement::OnCreated() { GetWorld().GetModule<UiModule>().AddElement(*this); }

}  // namespace eng::ui

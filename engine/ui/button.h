#pragma once
// A button: clicks while usable (interactable, active and enabled, in no
// hidden or hiding view). A click runs the authored call list, then the
// OnClick handlers. Fingers click it with a down and an up inside its rect.

#include "engine/core/bound_calls.h"
#include "engine/core/signal.h"
#include "engine/ui/element.h"

#include <vector>

namespace eng::ui {

class Button : public UiElement {
public:
    // Authored.
    bool interactable = true;
    std::vector<BoundCall> onClickCalls;

    bool IsUsable() const { return interactable && IsLive(); }
    // Clicks now when usable (scripted input and tests); false when not.
    bool Click();

    Signal<>& OnClick() { return onClick_; }

    bool IsTouchTarget() const override { return true; }
    void Describe(FieldVisitor& v) override;

private:
    Signal<> onClick_;
};

}  // namespace eng::ui

/*
 * Runs a button's click, first the authored calls in list order and then the OnClick handlers; a
 * call that does not resolve is logged and the rest still run.
 */
#include "engine/ui/button.h"

#include "engine/core/scene_object.h"  // before fields.h, whose handle code needs it
#include "engine/assets/fields.h"
#include "engine/core/app_context.h"
#include "engine/log/log.h"

namespace eng::ui {

bool Button::Click() {
    if (!IsUsable()) return false;
    const BoundCallRegistry& calls = AppContext::Get().BoundCalls();
    for (const BoundCall& call : onClickCalls) {
        // Wholly blank entries are skipped quietly; one with only a class or only a method goes on
        // to Resolve.
        if (call.className.empty() && call.method.empty()) continue;
        std::string error;
        if (auto resolved = calls.Resolve(call, &error)) {
            resolved->Invoke();
        } else {
            log::Error("button '{}': click call {}.{} failed: {}", Object().Name(), call.className,
                       call.method, error);
        }
    }
    onClick_.Emit();
    return true;
}

void Button::Describe(FieldVisitor& v) {
    UiElement::Describe(v);
    v.Field("interactable", interactable);
    v.Field("onClick", onClickCalls);
}

}  // namespace eng::ui

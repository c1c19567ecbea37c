/*
 * Feeds game time to the view's state machine and turns its queued events into signals. Show and
 * Hide only change state; LatePass, called by the UI module, raises the queue and completes
 * transitions that are due.
 */
#include "engine/ui/view.h"

#include "engine/core/scene_object.h"  // before fields.h, whose handle code needs it
#include "engine/assets/fields.h"
#include "engine/core/world.h"
#include "engine/ui/ui_module.h"

namespace eng::ui {

void View::Show() {
    commanded_ = true;
    machine_.Show(timing, GetWorld().GetTime().Time());
}

void View::Hide() {
    commanded_ = true;
    machine_.Hide(timing, GetWorld().GetTime().Time());
}

float View::Progress() const { return machine_.Progress(GetWorld().GetTime().Time()); }

void View::OnCreated() {
    // Reset would drop the state and queued events of a Show or Hide made before creation, so it
    // is skipped then.
    if (!commanded_) machine_.Reset(!startHidden, GetWorld().GetTime().Time());
    GetWorld().GetModule<UiModule>().AddView(*this);
}

void View::RaiseQueued() {
    for (ViewEvent e : machine_.TakeEvents()) {
        // A handler may have destroyed the view; the events still in the batch are then dropped.
        if (IsDestroyed()) return;
        Signal<>* signal = nullptr;
        switch (e) {
            case ViewEvent::Show: signal = &onShow_; break;
            case ViewEvent::Visible: signal = &onVisible_; break;
            case ViewEvent::Hide: signal = &onHide_; break;
            case ViewEvent::Hidden: signal = &onHidden_; break;
        }
        GetWorld().Guarded("view event handler", [&] { signal->Emit(); });
    }
}

void View::LatePass() {
    // Handlers may command this view again; a few rounds let an instant
    // transition they start finish in the same pass, the rest waits a frame.
    const double now = GetWorld().GetTime().Time();
    // An instant show takes two rounds: the first raises Show and Advance queues Visible, the
    // second raises Visible and finds nothing more.
    for (int round = 0; round < 4 && !IsDestroyed(); ++round) {
        RaiseQueued();
        if (IsDestroyed()) return;
        machine_.Advance(timing, now);
        if (!machine_.HasEvents()) return;
    }
    RaiseQueued();
}

void View::Describe(FieldVisitor& v) {
    Component::Describe(v);
    v.Field("startHidden", startHidden);
    v.Field("showTransition", showTransition);
    v.Field("hideTransition", hideTransition);
    v.Field("showDuration", timing.showDuration);
    v.Field("hideDuration", timing.hideDuration);
    v.Field("autoHide", timing.autoHide);
    v.Field("autoHideDelay", timing.autoHideDelay);
}

bool IsInHiddenView(const SceneObject& object) {
    for (const Transform* t = &object.GetTransform(); t; t = t->Parent()) {
        // Starts at the object itself, and checks every View on each object.
        for (View* view : t->Object().GetComponents<View>()) {
            if (view->BlocksInput()) return true;
        }
    }
    return false;
}

}  // namespace eng::ui

#pragma once
// A screen of UI that shows and hides over an authored transition. Commands
// change the state at once; the events are raised later, in the UI's late
// pass (after-frame stage, order 200), never inside Show() or Hide().

#include "engine/text/enum_name.h"
#include "engine/core/component.h"
#include "engine/core/signal.h"
#include "engine/ui/view_state.h"

#include <array>

namespace eng::ui {

// How the window draws the transition; headless only the progress counts.
enum class ViewTransition { None, Fade, SlideUp, SlideDown, SlideLeft, SlideRight, Scale };
constexpr std::array<text::EnumEntry<ViewTransition>, 7> EnumEntries(ViewTransition) {
    return {{{ViewTransition::None, "None"},
             {ViewTransition::Fade, "Fade"},
             {ViewTransition::SlideUp, "SlideUp"},
             {ViewTransition::SlideDown, "SlideDown"},
             {ViewTransition::SlideLeft, "SlideLeft"},
             {ViewTransition::SlideRight, "SlideRight"},
             {ViewTransition::Scale, "Scale"}}};
}

class View : public Component {
public:
    // Authored.
    bool startHidden = false;
    ViewTransition showTransition = ViewTransition::Fade;
    ViewTransition hideTransition = ViewTransition::Fade;
    ViewTiming timing;

    void Show();
    void Hide();

    ViewState State() const { return machine_.State(); }
    bool IsVisible() const { return State() == ViewState::Visible; }
    bool IsHidden() const { return State() == ViewState::Hidden; }
    bool IsShowing() const { return State() == ViewState::Showing; }
    bool IsHiding() const { return State() == ViewState::Hiding; }
    // Hidden or hiding: its buttons do not click, its controls are not hit.
    bool BlocksInput() const { return IsHidden() || IsHiding(); }
    // 0 hidden .. 1 shown, for drawing.
    float Progress() const;

    Signal<>& OnShow() { return onShow_; }        // showing began
    Signal<>& OnVisible() { return onVisible_; }  // fully shown
    Signal<>& OnHide() { return onHide_; }        // hiding began
    Signal<>& OnHidden() { return onHidden_; }    // fully hidden

    // The UI's late pass: raises queued events and completes transitions.
    void LatePass();

    void OnCreated() override;
    void Describe(FieldVisitor& v) override;

private:
    void RaiseQueued();

    ViewStateMachine machine_{true};
    bool commanded_ = false;  // Show/Hide before creation keep their state
    Signal<> onShow_, onVisible_, onHide_, onHidden_;
};

// True when the object or an ancestor has a view that is hidden or hiding.
bool IsInHiddenView(const SceneObject& object);

}  // namespace eng::ui

#pragma once
// The state machine behind a view: commands change the state at once and
// queue the matching events; the owner raises the queue later, so no event is
// ever raised inside the command that caused it. Times are game seconds.

#include <vector>

namespace eng::ui {

enum class ViewState { Hidden, Showing, Visible, Hiding };
enum class ViewEvent { Show, Visible, Hide, Hidden };

const char* ViewEventName(ViewEvent e);

struct ViewTiming {
    float showDuration = 0.25f;
    float hideDuration = 0.25f;
    bool autoHide = false;
    float autoHideDelay = 0.0f;  // counted from the pass that reported visible
};

class ViewStateMachine {
public:
    explicit ViewStateMachine(bool visible = true) { Reset(visible, 0.0); }

    // Jumps to fully shown or fully hidden, dropping queued events; a view
    // reset to visible counts as seen visible at `now` for the auto-hide.
    void Reset(bool visible, double now);

    // Each returns false when it does nothing (show on a showing or visible
    // view, hide on a hiding or hidden one). A turn starts from the current
    // progress, so a half-shown view hides in half its hide duration.
    bool Show(const ViewTiming& timing, double now);
    bool Hide(const ViewTiming& timing, double now);

    // Completes transitions that are due at `now` and runs the auto-hide.
    void Advance(const ViewTiming& timing, double now);

    // Queued events, oldest first; the queue is emptied.
    std::vector<ViewEvent> TakeEvents();
    bool HasEvents() const { return !events_.empty(); }

    ViewState State() const { return state_; }
    // 0 fully hidden .. 1 fully shown.
    float Progress(double now) const;

private:
    ViewState state_ = ViewState::Visible;
    float from_ = 1.0f;          // progress when the running transition began
    double start_ = 0.0;         // when it began
    double length_ = 0.0;        // its length in seconds
    double visibleSince_ = 0.0;  // when the view was seen fully shown
    std::vector<ViewEvent> events_;
};

}  // namespace eng::ui

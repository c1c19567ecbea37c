/*
 * Moves a view between hidden and shown by time. Progress is worked out from the starting
 * progress, start time and length, so a command can turn a running transition around without a
 * jump.
 */
#include "engine/ui/view_state.h"

#include <algorithm>
#include <cmath>

namespace eng::ui {

namespace {
// Same tolerance as every other due test of the frame loop.
constexpr double kDueTolerance = 1e-6;

// A negative, infinite or NaN duration counts as 0, which makes the transition instant.
double NonNegative(float seconds) {
    return std::isfinite(seconds) && seconds > 0.0f ? static_cast<double>(seconds) : 0.0;
}
}  // namespace

const char* ViewEventName(ViewEvent e) {
    switch (e) {
        case ViewEvent::Show: return "show";
        case ViewEvent::Visible: return "visible";
        case ViewEvent::Hide: return "hide";
        case ViewEvent::Hidden: return "hidden";
    }
    return "?";
}

void ViewStateMachine::Reset(bool visible, double now) {
    state_ = visible ? ViewState::Visible : ViewState::Hidden;
    from_ = visible ? 1.0f : 0.0f;
    start_ = now;
    length_ = 0.0;
    visibleSince_ = now;
    events_.clear();
}

float ViewStateMachine::Progress(double now) const {
    // A zero length counts as done, which also avoids dividing by zero.
    const double done = length_ <= 0.0 ? 1.0 : std::clamp((now - start_) / length_, 0.0, 1.0);
    switch (state_) {
        case ViewState::Hidden: return 0.0f;
        case ViewState::Visible: return 1.0f;
        case ViewState::Showing: return from_ + (1.0f - from_) * static_cast<float>(done);
        case ViewState::Hiding: return from_ * (1.0f - static_cast<float>(done));
    }
    return 0.0f;
}

bool ViewStateMachine::Show(const ViewTiming& timing, double now) {
    if (state_ == ViewState::Showing || state_ == ViewState::Visible) return false;
    // Progress reads state_, start_ and length_, so it must be taken before they change.
    from_ = Progress(now);
    start_ = now;
    // Only the missing part is timed: from progress 0.4 with a 0.25 s duration, showing takes 0.6
    // * 0.25 = 0.15 s.
    length_ = (1.0 - from_) * NonNegative(timing.showDuration);
    state_ = ViewState::Showing;
    events_.push_back(ViewEvent::Show);
    return true;
}

bool ViewStateMachine::Hide(const ViewTiming& timing, double now) {
    if (state_ == ViewState::Hiding || state_ == ViewState::Hidden) return false;
    from_ = Progress(now);
    start_ = now;
    length_ = from_ * NonNegative(timing.hideDuration);
    state_ = ViewState::Hiding;
    events_.push_back(ViewEvent::Hide);
    return true;
}

void ViewStateMachine::Advance(const ViewTiming& timing, double now) {
    const bool due = now >= start_ + length_ - kDueTolerance;
    if (state_ == ViewState::Showing && due) {
        state_ = ViewState::Visible;
        visibleSince_ = now;
        events_.push_back(ViewEvent::Visible);
    } else if (state_ == ViewState::Hiding && due) {
        state_ = ViewState::Hidden;
        events_.push_back(ViewEvent::Hidden);
    }
    // Not an else branch: with a delay of 0, a view that became visible just above starts hiding
    // in this same call, queueing Visible and then Hide. That hide completes in a later Advance at
    // the earliest, even with zero duration.
    if (state_ == ViewState::Visible && timing.autoHide &&
        now >= visibleSince_ + NonNegative(timing.autoHideDelay) - kDueTolerance) {
        Hide(timing, now);
    }
}

std::vector<ViewEvent> ViewStateMachine::TakeEvents() {
    std::vector<ViewEvent> out;
    out.swap(events_);
    return out;
}

}  // namespace eng::ui

/*
 * Runs one animator over its shared controller. Advance tests the transitions against the time
 * reached so far, then moves time_ on and collects the events crossed. time_ and firedUpTo_ both
 * count clip lengths since the state began, and Play resets them together.
 */
#include "engine/anim/state_machine.h"

#include <algorithm>
#include <cmath>

namespace eng::anim {

namespace {
// Summed frame times should hit authored boundaries exactly.
constexpr double kTolerance = 1e-6;
// A tiny clip under a huge dt must not spin for ever.
constexpr int kMaxLoopsPerStep = 1000;
}  // namespace

StateMachine::StateMachine(ControllerPtr controller) : controller_(std::move(controller)) {
    for (const auto& p : controller_->parameters) values_.push_back(p.initial);
    state_ = controller_->defaultState;
}

void StateMachine::Play(int state) {
    if (state < 0 || state >= static_cast<int>(controller_->states.size())) return;
    state_ = state;
    time_ = 0.0;
    // Below zero, so that an event at time 0 passes the strict comparison in Advance.
    firedUpTo_ = -1.0;
}

bool StateMachine::Holds(const Condition& c) const {
    const ParameterValue& v = Value(c.parameter);
    switch (c.mode) {
        case ConditionMode::If:
            return v.b;
        case ConditionMode::IfNot:
            return !v.b;
        case ConditionMode::Greater:
            return v.type == ParameterType::Int ? v.i > c.threshold : v.f > c.threshold;
        case ConditionMode::Less:
            return v.type == ParameterType::Int ? v.i < c.threshold : v.f < c.threshold;
        case ConditionMode::Equals:
            return static_cast<float>(v.i) == c.threshold;
        case ConditionMode::NotEqual:
            return static_cast<float>(v.i) != c.threshold;
    }
    return false;
}

void StateMachine::Advance(float dt, StepReport& report) {
    for (const Transition& t : controller_->transitions) {
        if (t.from != Transition::kAnyState && t.from != state_) continue;
        if (t.from == Transition::kAnyState && t.to == state_ && !t.canTransitionToSelf) continue;
        // time_ counts loops, so an exit time of 0.9 stays met through every later loop.
        if (t.exitTime && time_ < *t.exitTime - kTolerance) continue;
        if (!std::all_of(t.conditions.begin(), t.conditions.end(),
                         [this](const Condition& c) { return Holds(c); }))
            continue;
        // Cleared only once all conditions hold; a trigger in a transition that fails stays
        // pending.
        for (const Condition& c : t.conditions)
            if (Value(c.parameter).type == ParameterType::Trigger) Value(c.parameter).b = false;
        report.fromState = state_;
        report.toState = t.to;
        Play(t.to);
        break;
    }

    const StateDef& s = controller_->states[static_cast<std::size_t>(state_)];
    double rate = s.speed / s.length;
    if (s.speedParameter >= 0) rate *= Value(s.speedParameter).f;
    // A zero length gives an infinite or NaN rate, which leaves time_ as it was, as does a
    // negative one.
    if (std::isfinite(rate) && rate > 0.0 && std::isfinite(dt) && dt > 0.0f) time_ += dt * rate;
    if (!s.loop) time_ = std::min(time_, 1.0);

    const double upTo = time_ + kTolerance;
    // A finished clip that does not loop stays at 1 and returns here, so its end events fire once.
    if (upTo <= firedUpTo_ || s.events.empty()) {
        firedUpTo_ = std::max(firedUpTo_, upTo);
        return;
    }
    // From 0.9 to 1.2 this visits loops 0 and 1: an event at 0.1 is skipped as 0.1 and fires as
    // 1.1.
    const double firstLoop = s.loop ? std::floor(std::max(firedUpTo_, 0.0)) : 0.0;
    const double lastLoop = s.loop ? std::min(std::floor(upTo), firstLoop + kMaxLoopsPerStep) : 0.0;
    for (double loop = firstLoop; loop <= lastLoop; loop += 1.0)
        for (const ClipEvent& e : s.events) {
            const double at = loop + e.time;
            if (at > firedUpTo_ && at <= upTo) report.events.push_back({&e, static_cast<float>(at)});
        }
    // Moves past loops cut off by the cap too, so their events are dropped, not delayed.
    firedUpTo_ = upTo;
}

}  // namespace eng::anim

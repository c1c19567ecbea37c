#pragma once
// One animator's running state over a shared controller: parameter values,
// the current state and its normalised time. No world: the Animator
// component drives it and dispatches what it reports.

#include "engine/anim/animator_controller.h"

#include <vector>

namespace eng::anim {

struct FiredEvent {
    const ClipEvent* event;
    float normalizedTime;  // total, including completed loops
};

struct StepReport {
    int fromState = -1;  // set when a transition was taken
    int toState = -1;
    std::vector<FiredEvent> events;
};

class StateMachine {
  public:
    explicit StateMachine(ControllerPtr controller);

    const AnimatorController& Controller() const { return *controller_; }
    const ControllerPtr& ControllerShared() const { return controller_; }

    ParameterValue& Value(int parameter) { return values_[static_cast<std::size_t>(parameter)]; }
    const ParameterValue& Value(int parameter) const { return values_[static_cast<std::size_t>(parameter)]; }

    int State() const { return state_; }
    // Normalised time in the current state, counting loops (1.5: half-way
    // through the second loop); a clip that does not loop stops at 1.
    double NormalizedTime() const { return time_; }

    // Jumps to a state at its start.
    void Play(int state);

    // Takes at most one transition (any-state ones first, then the current
    // state's, in authored order; triggers it tests are consumed), then
    // advances the current state and reports the events it passed.
    void Advance(float dt, StepReport& report);

  private:
    bool Holds(const Condition& c) const;

    ControllerPtr controller_;
    std::vector<ParameterValue> values_;
    int state_ = 0;
    double time_ = 0.0;
    double firedUpTo_ = -1.0;  // events at or below this have fired
};

}  // namespace eng::anim

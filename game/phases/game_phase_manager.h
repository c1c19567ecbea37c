#pragma once
// The current phase for the whole run (never reset) and the collect
// countdown: 0.1 off the remaining time every 0.1 s, in single precision.

#include <vector>

#include "engine/core/disposable.h"
#include "engine/core/signal.h"
#include "engine/rx/observable.h"
#include "engine/rx/reactive_property.h"
#include "game/phases/phase.h"

namespace game {

class GamePhaseManager {
public:
    GamePhaseManager() = default;
    GamePhaseManager(const GamePhaseManager&) = delete;
    GamePhaseManager& operator=(const GamePhaseManager&) = delete;

    eng::rx::Observable<Phase> ObservePhase() const { return currentPhase.AsObservable(); }
    Phase CurrentPhase() const { return currentPhase.Value(); }
    void SetPhase(Phase phase) { currentPhase.SetValue(phase); }

    // Collect, the full time, then a 0.1 s timer on the running world; the
    // phase becomes CollectEnded inside the tick that brings the time to 0 or
    // below (inside this call when the full time is already there).
    void StartCollectPhase();
    // The collect time from its curve at the collect-time upgrade level, now.
    float GetMaxTime() const;

    const eng::rx::ReactiveProperty<float>& TimeRemaining() const { return timeRemaining; }

private:
    eng::rx::ReactiveProperty<Phase> currentPhase{Phase::None};
    eng::Signal<> collectPhaseEnded;
    eng::rx::ReactiveProperty<float> timeRemaining{0.0f};
    std::vector<eng::DisposablePtr> running_;  // timers and end watches not yet ended
};

}  // namespace game

/*
 * Runs the collect phase as a countdown on the world's scheduler. StartCollectPhase sets the phase
 * and the time, then starts a timer that lowers the time and a watch that ends the phase. The two
 * meet only through timeRemaining, and running_ owns both disposables.
 */
#include "game/phases/game_phase_manager.h"

#include <memory>
#include <vector>
#include <stdexcept>

#include "engine/core/world.h"
#include "game/upgrades/upgradable_attributes.h"
#include "toolbox/config/service_locator.h"

namespace game {

float GamePhaseManager::GetMaxTime() const {
    auto curves = toolbox::ServiceLocator::GetService<UpgradableAttributeCurves>();
    auto attributes = toolbox::ServiceLocator::GetService<UpgradableAttributes>();
    if (!curves || !attributes) throw std::runtime_error("GetMaxTime: the upgrade services are registered empty");
    return curves->CollectPhaseTimeCurve.Evaluate(attributes->CollectPhaseTimeLevel());
}

void GamePhaseManager::StartCollectPhase() {
    eng::World* world = eng::World::Current();
    if (!world) throw std::logic_error("StartCollectPhase: no world is running");
    SetPhase(Phase::Collect);
    // The time must be set before the watch subscribes, or a leftover 0 would end the phase at
    // once.
    timeRemaining.SetValue(GetMaxTime());

    // Each call runs its own timer and end watch. The callbacks hold their own
    // disposables weakly (the manager keeps them) so nothing keeps itself alive.
    std::erase_if(running_, [](const eng::DisposablePtr& d) { return !d || d->IsDisposed(); });

    // The callback needs its own disposable, which exists only after Repeat returns, so an empty
    // slot is captured and filled afterwards.
    auto timerSlot = std::make_shared<std::weak_ptr<eng::IDisposable>>();
    eng::DisposablePtr timer = world->GetScheduler().Repeat(0.1, 0.1, [this, timerSlot] {
        // From 0.25 the ticks give about 0.15, 0.05 and -0.05; the fourth tick finds the time used
        // up and disposes the timer.
        if (timeRemaining.Value() > 0.0f) {
            timeRemaining.SetValue(timeRemaining.Value() + -0.1f);
        } else if (auto self = timerSlot->lock()) {
            self->Dispose();
        }
    });
    *timerSlot = timer;
    running_.push_back(timer);

    auto watchSlot = std::make_shared<std::weak_ptr<eng::IDisposable>>();
    auto ended = std::make_shared<bool>(false);
    eng::DisposablePtr watch = timeRemaining.Subscribe([this, watchSlot, ended](const float& value) {
        if (*ended || !(value <= 0.0f)) return;
        *ended = true;
        // The signal goes out before the phase observers hear of CollectEnded.
        collectPhaseEnded.Emit();
        SetPhase(Phase::CollectEnded);
        if (auto self = watchSlot->lock()) self->Dispose();
    });
    // Ended inside Subscribe, before the disposable was there to end itself.
    if (*ended) {
        watch->Dispose();
    } else {
        *watchSlot = watch;
        running_.push_back(watch);
    }
}

}  // namespace game

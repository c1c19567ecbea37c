/*
 * Shows the remaining collect time as text and fill, and starts a warning animation near its end.
 * OnStarted fetches the phase manager and creates the two disposables before it calls the set-up
 * methods, which rely on them. UpdateTimer follows the remaining time, ObserveTimerUpgrade
 * refreshes the maximum that the fill is divided by, and HandleTweenAnimation with WaitForWarning
 * starts the animation at most once in the component's life.
 */
#include "game/displays/timer_view.h"

#include "engine/assets/fields.h"
#include "engine/core/scene_object.h"  // before fields.h, whose handle code needs it
#include "engine/core/world.h"
#include "engine/rx/frame_sources.h"
#include "engine/text/format.h"
#include "engine/tween/tween_player.h"
#include "engine/ui/image.h"
#include "engine/ui/label.h"
#include "game/displays/required_field.h"
#include "game/phases/game_phase_manager.h"
#include "toolbox/config/service_locator.h"
#include "toolbox/events/event_bus.h"
#include "toolbox/upgrades/upgrade_setup.h"
#include "toolbox/upgrades/upgraded_event.h"

namespace game {

void TimerView::Describe(eng::FieldVisitor& v) {
    Component::Describe(v);
    v.Field("timer", timer);
    v.Field("filler", filler);
    v.Field("tweenAnimation", tweenAnimation);
    v.Field("upgradeSetup", upgradeSetup);
}

void TimerView::OnStarted() {
    gamePhaseManager = toolbox::ServiceLocator::RequireService<GamePhaseManager>();
    countdownFollow_ = std::make_shared<eng::SerialDisposable>();
    warningWaits_ = std::make_shared<eng::CompositeDisposable>();
    GetLifetime().Add(countdownFollow_);
    GetLifetime().Add(warningWaits_);
    ActivateTimer();
    ObserveTimerUpgrade();
    UpdateTimer();
    HandleTweenAnimation();
}

void TimerView::ShowSeconds(float seconds) {
    RequiredField(*this, "TimerView", timer, "timer").SetText(eng::text::Format("{0:F1}", seconds));
}

void TimerView::ActivateTimer() {
    // The label's object is hidden in the attack phase and active in any other.
    eng::AddTo(gamePhaseManager->ObservePhase().Subscribe([this](const Phase& phase) {
        RequiredField(*this, "TimerView", timer, "timer").Object().SetActive(phase != Phase::Attack);
    }),
               *this);
}

void TimerView::ObserveTimerUpgrade() {
    eng::AddTo(toolbox::RequireEventBus()
                   .AsObservable<toolbox::UpgradedEvent>()
                   .Where([this](const toolbox::UpgradedEvent& e) {
                       // An unset setup matches nothing, not even an event without a sender. The
                       // cast turns the setup into the sender interface before the two addresses
                       // are compared.
                       return upgradeSetup && e.Sender() == static_cast<toolbox::IEventSender*>(upgradeSetup);
                   })
                   .Subscribe([this](const toolbox::UpgradedEvent&) {
                       // The stored maximum is replaced as well as shown, so later fills are
                       // measured against the new one.
                       maxTime = gamePhaseManager->GetMaxTime();
                       ShowSeconds(maxTime);
                       RequiredField(*this, "TimerView", filler, "filler").SetFillAmount(1.0f);
                   }),
               *this);
}

void TimerView::UpdateTimer() {
    maxTime = gamePhaseManager->GetMaxTime();
    ShowSeconds(maxTime);
    eng::AddTo(gamePhaseManager->ObservePhase()
                   .Where([](const Phase& phase) { return phase == Phase::Collect; })
                   .Subscribe([this](const Phase&) {
                       // A later collect phase replaces the earlier following.
                       countdownFollow_->Set(nullptr);
                       countdownFollow_->Set(gamePhaseManager->TimeRemaining().AsObservable().Subscribe(
                           [this](const float& remaining) {
                               // With a maximum of 20 and 5 seconds left, the text shows 5 with
                               // one decimal and the fill is 0.25.
                               ShowSeconds(remaining);
                               RequiredField(*this, "TimerView", filler, "filler")
                                   .SetFillAmount(remaining / maxTime);
                           }));
                   }),
               *this);
}

void TimerView::HandleTweenAnimation() {
    eng::AddTo(
        gamePhaseManager->ObservePhase()
            .Where([](const Phase& phase) { return phase == Phase::Collect; })
            .Subscribe([this](const Phase&) {
                if (warningStarted_) return;
                // The watch on the remaining time starts a frame after the phase change. A low
                // value still standing at the moment of the change, before the new countdown is
                // set, therefore can't trigger the warning.
                warningWaits_->Add(GetWorld().GetScheduler().DelayFrames(1, [this] { WaitForWarning(); }));
            }),
        *this);
}

void TimerView::WaitForWarning() {
    // The warning may have started during the frame of waiting; no further watch is needed then.
    if (warningStarted_) return;
    warningWaits_->Add(
        gamePhaseManager->TimeRemaining()
            .AsObservable()
            .First([](const float& remaining) { return remaining <= WarningTime; })
            .Subscribe([this](const float&) {
                // Waits begun in different collect phases can match the same change of time, so
                // the flag is tested again before the animation starts.
                if (warningStarted_) return;
                warningStarted_ = true;
                RequiredField(*this, "TimerView", tweenAnimation, "tweenAnimation").Restart();
                // The watch for the end is set up only once the warning has started, and it
                // belongs to the component's lifetime. At zero it pauses the animation and puts
                // the fixed end text in place of the last number.
                eng::AddTo(
                    gamePhaseManager->TimeRemaining()
                        .AsObservable()
                        .First([](const float& remaining) { return remaining <= 0.0f; })
                        .Subscribe([this](const float&) {
                            RequiredField(*this, "TimerView", tweenAnimation, "tweenAnimation").Pause();
                            RequiredField(*this, "TimerView", timer, "timer").SetText(EndText);
                        }),
                    *this);
            }));
}

}  // namespace game

/*
 * Drives two bars from phase changes. OnStarted first builds the disposables that hold the
 * subscriptions, because UpdateProgressFiller adds its phase watches to them. One watch follows
 * the collected count from the collect phase until that phase ends; the other starts the level
 * progress at the attack phase, where event amounts wait out a delay before they are added up.
 * TweenFill animates both bars, and each half has its own composite so that it can be ended
 * without touching the other.
 */
#include "game/displays/progress_view.h"

#include <algorithm>
#include <cmath>

#include "engine/assets/fields.h"
#include "engine/core/scene_object.h"  // before fields.h, whose handle code needs it
#include "engine/core/world.h"
#include "engine/log/log.h"
#include "engine/rx/frame_sources.h"
#include "engine/text/format.h"
#include "engine/ui/image.h"
#include "engine/ui/label.h"
#include "engine/ui/view.h"
#include "game/displays/level_progress_change_event.h"
#include "game/displays/required_field.h"
#include "game/items/collectable_item.h"
#include "game/levels/player_level.h"
#include "game/phases/game_phase_manager.h"
#include "toolbox/config/service_locator.h"
#include "toolbox/events/event_bus.h"

namespace game {
namespace {
constexpr const char* kName = "ProgressView";
}

ProgressView::ProgressView() : truckPathDuration(1.5f), progressFinished(false) {}

void ProgressView::Describe(eng::FieldVisitor& v) {
    Component::Describe(v);
    v.Field("collectPhaseProgressBar", collectPhaseProgressBar);
    v.Field("collectPhaseProgressBarText", collectPhaseProgressBarText);
    v.Field("collectPhaseView", collectPhaseView);
    v.Field("pourPhaseProgressBar", pourPhaseProgressBar);
    v.Field("pourPhaseProgressBarText", pourPhaseProgressBarText);
    v.Field("pourPhaseView", pourPhaseView);
    v.Field("truckPathDuration", truckPathDuration);
    v.Field("currentLevelText", currentLevelText);
    v.Field("nextLevelText", nextLevelText);
}

void ProgressView::OnStarted() {
    gamePhaseManager = toolbox::ServiceLocator::RequireService<GamePhaseManager>();
    fillValue_ = 0.0f;
    collectedAmount_ = 0;
    collectBar_ = std::make_shared<eng::CompositeDisposable>();
    countFollow_ = std::make_shared<eng::SerialDisposable>();
    levelProgress_ = std::make_shared<eng::CompositeDisposable>();
    eventFollow_ = std::make_shared<eng::SerialDisposable>();
    // A serial holds the inner follow of its half and sits in that half's composite, so disposing
    // the composite ends the phase watch and the follow together.
    collectBar_->Add(countFollow_);
    levelProgress_->Add(eventFollow_);
    GetLifetime().Add(collectBar_);
    GetLifetime().Add(levelProgress_);

    eng::AddTo(gamePhaseManager->ObservePhase()
                   .Where([](const Phase& phase) { return phase == Phase::Collect; })
                   .Subscribe([](const Phase&) {
                       eng::log::Info("{}", eng::text::Format("All items` worth : {0} \n Item Count : {1}",
                                                              CollectableItem::AllItemsWorthOnScene,
                                                              CollectableItem::ItemCountOnScene));
                   }),
               *this);
    UpdateProgressFiller();
}

// Animates the fill from its present value to `end` over FillDuration. `running` is the caller's
// slot for that bar: the tween in it is killed and replaced, so two tweens don't write the same
// fill at once.
void ProgressView::TweenFill(eng::ui::Image& image, float end, eng::tween::TweenPtr& running) {
    if (running) running->Kill();
    // The tween runs on after this call, so it keeps a handle and tests it at every read and write
    // in case the image is gone by then.
    eng::Handle<eng::ui::Image> target = image;
    running = eng::tween::TweenFloat(
        GetWorld(), image, [target] { return target ? target->FillAmount() : 0.0f; },
        [target](float value) {
            if (target) target->SetFillAmount(value);
        },
        end, FillDuration);
}

void ProgressView::UpdateProgressFiller() {
    collectBar_->Add(gamePhaseManager->ObservePhase().Subscribe([this](const Phase& phase) {
        if (phase == Phase::Collect) {
            RequiredField(*this, kName, collectPhaseView, "collectPhaseView").Show();
            FollowCollectedCount();
        } else if (phase == Phase::CollectEnded) {
            EndCollectBar();
        }
    }));
    levelProgress_->Add(gamePhaseManager->ObservePhase()
                            .Where([](const Phase& phase) { return phase == Phase::Attack; })
                            .Subscribe([this](const Phase&) { StartLevelProgress(); }));
}

void ProgressView::FollowCollectedCount() {
    // Clearing the serial ends an earlier follow before the new one subscribes, so a repeated
    // collect phase doesn't leave two handlers animating the bar.
    countFollow_->Set(nullptr);
    countFollow_->Set(
        CollectableItem::CollectedItemCountOnScene.AsObservable().Subscribe([this](const int& count) {
            // The item count is read again at every change of the collected count. With 3 of 4
            // items collected the fraction is 0.75: the bar goes to 0.75 and the text reads 75%.
            const int items = CollectableItem::ItemCountOnScene;
            // A scene without items has nothing to share out: empty until something is collected.
            const float fraction =
                items > 0 ? static_cast<float>(count) / static_cast<float>(items) : (count > 0 ? 1.0f : 0.0f);
            // The bar is held to 0..1, while the text below takes the fraction as it is.
            TweenFill(RequiredField(*this, kName, collectPhaseProgressBar, "collectPhaseProgressBar"),
                      std::clamp(fraction, 0.0f, 1.0f), collectTween_);
            RequiredField(*this, kName, collectPhaseProgressBarText, "collectPhaseProgressBarText")
                .SetText(eng::text::Format("{0:F0}%", fraction * 100.0f));
        }));
}

void ProgressView::EndCollectBar() {
    RequiredField(*this, kName, collectPhaseView, "collectPhaseView").Hide();
    // This runs inside a callback of the very phase watch it disposes. Afterwards a later collect
    // phase no longer shows the view through this component.
    collectBar_->Dispose();
}

void ProgressView::StartLevelProgress() {
    RequiredField(*this, kName, pourPhaseView, "pourPhaseView").Show();
    eng::ui::Image& bar = RequiredField(*this, kName, pourPhaseProgressBar, "pourPhaseProgressBar");
    // A tween still running would write over the zero set next, so it is stopped first.
    if (pourTween_) pourTween_->Kill();
    bar.SetFillAmount(0.0f);
    RequiredField(*this, kName, pourPhaseProgressBarText, "pourPhaseProgressBarText")
        .SetText(eng::text::Format("0/{0}", progressRequirement));
    // The level is read once, as the attack phase begins; at level 4 the two labels show 4 and 5.
    const int level = toolbox::ServiceLocator::RequireService<PlayerLevel>()->Current();
    RequiredField(*this, kName, currentLevelText, "currentLevelText")
        .SetText(eng::text::Format("{0}", level));
    RequiredField(*this, kName, nextLevelText, "nextLevelText").SetText(eng::text::Format("{0}", level + 1));
    eventFollow_->Set(toolbox::RequireEventBus().AsObservable<LevelProgressChangeEvent>().Subscribe(
        [this](const LevelProgressChangeEvent& event) {
            // The flag is set when a delayed amount reaches the requirement. The follow is closed
            // by the next event to arrive after that, and that event's own amount is not counted.
            if (progressFinished.Value()) {
                EndLevelProgress();
                return;
            }
            const int amount = event.Amount();
            // An amount already taken is still shown when the level progress ends before it arrives.
            eng::AddTo(GetWorld().GetScheduler().DelaySeconds(truckPathDuration,
                                                              [this, amount] { TakeLevelProgress(amount); }),
                       *this);
        }));
}

// Keeps two running totals, a fraction for the bar and a whole amount for the text. The whole
// amount decides whether the requirement is met, so float rounding in the fill can't shift the
// end.
void ProgressView::TakeLevelProgress(int amount) {
    fillValue_ = fillValue_ + static_cast<float>(amount) / static_cast<float>(progressRequirement);
    collectedAmount_ = collectedAmount_ + amount;
    eng::ui::Image& bar = RequiredField(*this, kName, pourPhaseProgressBar, "pourPhaseProgressBar");
    eng::ui::Label& text = RequiredField(*this, kName, pourPhaseProgressBarText, "pourPhaseProgressBarText");
    if (collectedAmount_ < progressRequirement) {
        TweenFill(bar, fillValue_, pourTween_);
        text.SetText(eng::text::Format("{0}/{1}", collectedAmount_, progressRequirement));
    } else {
        // At or past the requirement the bar and the text stop at the full value, so an
        // overshooting amount is not shown.
        TweenFill(bar, 1.0f, pourTween_);
        text.SetText(eng::text::Format("{0}/{1}", progressRequirement, progressRequirement));
        progressFinished.SetValue(true);
    }
}

void ProgressView::EndLevelProgress() {
    // Ends the attack watch and the event follow for the component's life.
    levelProgress_->Dispose();
}

}  // namespace game

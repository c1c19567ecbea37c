#pragma once
// The collect phase's share of the scene's items as a bar and a percentage;
// from the attack phase on, the player's level, the next one and a
// level-progress bar fed by LevelProgressChangeEvent.

#include <memory>

#include "engine/core/disposable.h"
#include "engine/core/handle.h"
#include "engine/rx/reactive_property.h"
#include "engine/tween/tween.h"
#include "toolbox/singletons/scene_singleton.h"

namespace eng::ui {
class Image;
class Label;
class View;
}  // namespace eng::ui

namespace game {

class GamePhaseManager;

class ProgressView : public toolbox::SceneSingleton<ProgressView> {
  public:
    static constexpr float FillDuration = 0.15f;

    ProgressView();
    void Describe(eng::FieldVisitor& v) override;

  private:
    void OnStarted() override;
    void UpdateProgressFiller();
    void FollowCollectedCount();
    void EndCollectBar();
    void StartLevelProgress();
    void TakeLevelProgress(int amount);
    void EndLevelProgress();
    void TweenFill(eng::ui::Image& image, float end, eng::tween::TweenPtr& running);

    eng::Handle<eng::ui::Image> collectPhaseProgressBar;
    eng::Handle<eng::ui::Label> collectPhaseProgressBarText;
    eng::Handle<eng::ui::View> collectPhaseView;
    eng::Handle<eng::ui::Image> pourPhaseProgressBar;
    eng::Handle<eng::ui::Label> pourPhaseProgressBarText;
    eng::Handle<eng::ui::View> pourPhaseView;
    float truckPathDuration;
    eng::Handle<eng::ui::Label> currentLevelText;
    eng::Handle<eng::ui::Label> nextLevelText;
    std::shared_ptr<GamePhaseManager> gamePhaseManager;
    int progressRequirement = 0;
    eng::rx::ReactiveProperty<bool> progressFinished;

    float fillValue_ = 0.0f;
    int collectedAmount_ = 0;
    std::shared_ptr<eng::CompositeDisposable> collectBar_;
    std::shared_ptr<eng::SerialDisposable> countFollow_;
    std::shared_ptr<eng::CompositeDisposable> levelProgress_;
    std::shared_ptr<eng::SerialDisposable> eventFollow_;
    eng::tween::TweenPtr collectTween_, pourTween_;
};

}  // namespace game

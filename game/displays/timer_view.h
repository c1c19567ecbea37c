#pragma once
// The collect countdown: seconds with one decimal, a draining bar, a warning
// animation from 5 s left and the end text "0,0".

#include <memory>

#include "engine/core/component.h"
#include "engine/core/disposable.h"
#include "engine/core/handle.h"

namespace eng::ui {
class Image;
class Label;
}  // namespace eng::ui
namespace eng::tween {
class TweenPlayer;
}
namespace toolbox {
class UpgradeSetup;
}

namespace game {

class GamePhaseManager;

class TimerView : public eng::Component {
  public:
    static constexpr float WarningTime = 5.0f;
    static constexpr const char* EndText = "0,0";

    void Describe(eng::FieldVisitor& v) override;

  private:
    void OnStarted() override;
    void ActivateTimer();
    void ObserveTimerUpgrade();
    void UpdateTimer();
    void HandleTweenAnimation();
    void WaitForWarning();
    void ShowSeconds(float seconds);

    eng::Handle<eng::ui::Label> timer;
    eng::Handle<eng::ui::Image> filler;
    eng::Handle<eng::tween::TweenPlayer> tweenAnimation;
    toolbox::UpgradeSetup* upgradeSetup = nullptr;
    float maxTime = 0.0f;
    std::shared_ptr<GamePhaseManager> gamePhaseManager;

    std::shared_ptr<eng::SerialDisposable> countdownFollow_;
    std::shared_ptr<eng::CompositeDisposable> warningWaits_;
    bool warningStarted_ = false;
};

}  // namespace game

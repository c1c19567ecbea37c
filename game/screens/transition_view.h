#pragma once
// The screen between the collect and the drawing phase. It shows when the
// collect phase ends and hides itself as authored; once hidden, the level
// goes on to the drawing phase if anything was collected, else it is played
// again.

#include <memory>

#include "engine/core/component.h"
#include "engine/core/handle.h"

namespace eng::ui {
class View;
}

namespace game {

class GamePhaseManager;

class TransitionView : public eng::Component {
  private:
    void OnStarted() override;
    void HandleActivation();
    void OnTransitionHidden();
    // Whether the container of collected soldiers holds anything.
    bool CanMoveToNextPhase() const;

    eng::Handle<eng::ui::View> view;
    std::shared_ptr<GamePhaseManager> gamePhaseManager;
    bool watchingHidden_ = false;
};

}  // namespace game

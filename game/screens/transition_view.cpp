/*
 * Carries the level from the end of collecting to whatever follows. Once the collect phase ends,
 * the view is shown, and the subscription to its hidden event decides the next step: drawing, or
 * closing the attack and loading the level again. The watch is made on the first collect end and
 * kept, so later ends only show the view.
 */
#include "game/screens/transition_view.h"

#include <stdexcept>

#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/rx/frame_sources.h"
#include "engine/ui/view.h"
#include "game/displays/required_field.h"
#include "game/items/collected_soldiers.h"
#include "game/phases/game_phase_manager.h"
#include "toolbox/config/service_locator.h"
#include "toolbox/state/game.h"
#include "toolbox/streams/ui_stream_extensions.h"

namespace game {

void TransitionView::OnStarted() {
    gamePhaseManager = toolbox::ServiceLocator::RequireService<GamePhaseManager>();
    view = Object().GetComponent<eng::ui::View>();
    HandleActivation();
}

void TransitionView::HandleActivation() {
    eng::AddTo(gamePhaseManager->ObservePhase()
                   .Where([](const Phase& phase) { return phase == Phase::CollectEnded; })
                   .Subscribe([this](const Phase&) {
                       eng::ui::View& screen =
                           RequiredField(*this, "TransitionView", view, "the view on its object");
                       screen.Show();
                       // One watch for the object's life: a second collect end must not decide twice per
                       // hide.
                       if (watchingHidden_) return;
                       watchingHidden_ = true;
                       eng::AddTo(toolbox::UIStreamExtensions::OnHiddenObservable(screen).Subscribe(
                                      [this](const eng::rx::Unit&) { OnTransitionHidden(); }),
                                  *this);
                   }),
               *this);
}

void TransitionView::OnTransitionHidden() {
    if (CanMoveToNextPhase()) {
        gamePhaseManager->SetPhase(Phase::Drawing);
        return;
    }
    // With nobody collected there is no battle to wait for, so the phase goes straight to
    // AttackEnded. This happens before the load, so observers of the phase hear of the end first.
    gamePhaseManager->SetPhase(Phase::AttackEnded);
    toolbox::ServiceLocator::RequireService<toolbox::Game>()->LoadLevel();
}

// Counts the direct children of the collected soldiers' transform: three children give true and
// lead to Drawing, none gives false and leads to the reload.
bool TransitionView::CanMoveToNextPhase() const {
    return CollectedSoldiers::Instance(&GetWorld())->GetTransform().ChildCount() > 0;
}

}  // namespace game

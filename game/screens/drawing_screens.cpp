/*
 * Ties three components to the phase through one shared helper, ShowDuringDrawing, which shows or
 * hides a component's view on each phase value. The two buttons also set the phase to Attack when
 * clicked, and that change comes back through the helper and hides their views. One of them
 * additionally keeps its button disabled until the bus reports a placed soldier.
 */
#include "game/screens/drawing_screens.h"

#include "engine/assets/fields.h"
#include "engine/core/scene_object.h"  // before fields.h, whose handle code needs it
#include "engine/rx/frame_sources.h"
#include "engine/ui/button.h"
#include "engine/ui/view.h"
#include "game/battle/first_soldier_placed_event.h"
#include "game/displays/required_field.h"
#include "game/phases/game_phase_manager.h"
#include "toolbox/config/service_locator.h"
#include "toolbox/events/event_bus.h"

namespace game {

// The callback keeps references to owner and view and the bare component pointer. So view should
// be a member of owner, whose lifetime bounds the subscription, and component a string literal, as
// the callers here pass.
void ShowDuringDrawing(eng::Component& owner, const char* component, eng::Handle<eng::ui::View>& view,
                       GamePhaseManager& phases) {
    eng::AddTo(phases.ObservePhase().Subscribe([&owner, component, &view](const Phase& phase) {
        eng::ui::View& screen = RequiredField(owner, component, view, "view");
        if (phase == Phase::Drawing)
            screen.Show();
        else
            screen.Hide();
    }),
               owner);
}

void SoldiersViewManager::Describe(eng::FieldVisitor& v) {
    Component::Describe(v);
    v.Field("view", view);
}

void SoldiersViewManager::OnStarted() {
    ShowDuringDrawing(*this, "SoldiersViewManager", view,
                      *toolbox::ServiceLocator::RequireService<GamePhaseManager>());
}

void StartAttackButton::Describe(eng::FieldVisitor& v) {
    Component::Describe(v);
    v.Field("view", view);
    v.Field("button", button);
}

void StartAttackButton::OnStarted() {
    // Both handlers use this pointer, so it is fetched before they run.
    gamePhaseManager = toolbox::ServiceLocator::RequireService<GamePhaseManager>();
    HandleActivation();
    HandleInteraction();
}

void StartAttackButton::HandleActivation() {
    ShowDuringDrawing(*this, "StartAttackButton", view, *gamePhaseManager);
}

void StartAttackButton::HandleInteraction() {
    GetLifetime().Add(RequiredField(*this, "StartAttackButton", button, "button").OnClick().Connect([this] {
        // No explicit hide is needed, since leaving Drawing hides the view.
        gamePhaseManager->SetPhase(Phase::Attack);
    }));
}

void StartBattleButton::Describe(eng::FieldVisitor& v) {
    Component::Describe(v);
    v.Field("view", view);
    v.Field("button", button);
}

void StartBattleButton::OnStarted() {
    HandleIntractability();
    HandleActivation();
    HandleInteraction();
}

void StartBattleButton::HandleIntractability() {
    // Locked before subscribing, so whatever state the button was authored with, the event is what
    // unlocks it.
    RequiredField(*this, "StartBattleButton", button, "button").interactable = false;
    eng::AddTo(toolbox::RequireEventBus().AsObservable<FirstSoldierPlacedEvent>().Subscribe(
                   [this](const FirstSoldierPlacedEvent&) {
                       RequiredField(*this, "StartBattleButton", button, "button").interactable = true;
                   }),
               *this);
}

void StartBattleButton::HandleActivation() {
    ShowDuringDrawing(*this, "StartBattleButton", view,
                      *toolbox::ServiceLocator::RequireService<GamePhaseManager>());
}

void StartBattleButton::HandleInteraction() {
    GetLifetime().Add(RequiredField(*this, "StartBattleButton", button, "button").OnClick().Connect([this] {
        toolbox::ServiceLocator::RequireService<GamePhaseManager>()->SetPhase(Phase::Attack);
        // Locks the button again after the phase change, so another click does nothing until a
        // further FirstSoldierPlacedEvent.
        RequiredField(*this, "StartBattleButton", button, "button").interactable = false;
    }));
}

}  // namespace game

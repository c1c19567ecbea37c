/*
 * Two components that listen to the phase and each toggle one authored parent object on Drawing.
 * Both subscribe when they start and tie the subscription to themselves with AddTo, and other
 * phases leave the objects alone.
 */
#include "game/phases/phase_managers.h"

#include "engine/core/scene_object.h"  // before fields.h, whose handle code needs it
#include "engine/assets/fields.h"
#include "engine/rx/frame_sources.h"
#include "game/phases/game_phase_manager.h"
#include "toolbox/config/service_locator.h"

namespace game {

void CollectPhaseManager::Describe(eng::FieldVisitor& v) {
    Component::Describe(v);
    v.Field("collectPhaseParent", collectPhaseParent);
}

void CollectPhaseManager::HandleActivation() {
    auto phases = toolbox::ServiceLocator::RequireService<GamePhaseManager>();
    eng::AddTo(phases->ObservePhase().Subscribe([this](const Phase& phase) {
        if (phase != Phase::Drawing) return;
        // An unset parent is skipped quietly.
        if (eng::SceneObject* parent = collectPhaseParent.Get()) parent->SetActive(false);
    }),
               *this);
}

void AttackPhaseManager::Describe(eng::FieldVisitor& v) {
    Component::Describe(v);
    v.Field("attackPhaseParent", attackPhaseParent);
}

void AttackPhaseManager::OnStarted() {
    // HandleActivation uses this pointer, so it must be filled first. The collect-side manager
    // needs no member, as it fetches the service where it subscribes.
    gamePhaseManager = toolbox::ServiceLocator::RequireService<GamePhaseManager>();
    HandleActivation();
}

void AttackPhaseManager::HandleActivation() {
    eng::AddTo(gamePhaseManager->ObservePhase().Subscribe([this](const Phase& phase) {
        if (phase != Phase::Drawing) return;
        if (eng::SceneObject* parent = attackPhaseParent.Get()) parent->SetActive(true);
    }),
               *this);
}

}  // namespace game

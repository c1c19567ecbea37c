#include "game/items/destroy_if_not_collected.h"

#include "engine/assets/fields.h"
#include "engine/core/scene_object.h"  // before fields.h, whose handle code needs it
#include "engine/core/world.h"
#include "engine/rx/frame_sources.h"
#include "game/items/collectable_item.h"
#include "game/phases/game_phase_manager.h"
#include "toolbox/config/service_locator.h"

namespace game {

void DestroyIfNotCollected::Describe(eng::FieldVisitor& v) {
    Component::Describe(v);
    v.Field("collectableItem", collectableItem);
}

void DestroyIfNotCollected::OnStarted() {
    gamePhaseManager = toolbox::ServiceLocator::RequireService<GamePhaseManager>();
    eng::AddTo(gamePhaseManager->ObservePhase().Subscribe([this](const Phase& phase) {
        if (phase != Phase::Collect) return;
        eng::AddTo(gamePhaseManager->ObservePhase()
                       .First([](const Phase& p) { return p == Phase::Drawing; })
                       .Subscribe([this](const Phase&) { DestroyUnlessCollected(); }),
                   *this);
    }),
               *this);
}

void DestroyIfNotCollected::DestroyUnlessCollected() {
    // An item that is gone was not parked as a soldier; its holder goes too.
    const CollectableItem* item = collectableItem.Get();
    if (item && item->Collected()) return;
    GetWorld().Destroy(&Object());
}

}  // namespace game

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
    Watch();
    eng::AddTo(gamePhaseManager->ObservePhase().Subscribe([this](const Phase& phase) {
        if (phase != Phase::Collect) return;
        Watch();
        eng::AddTo(gamePhaseManager->ObservePhase()
                       .First([](const Phase& p) { return p == Phase::Drawing; })
                       .Subscribe([this](const Phase&) { DestroyUnlessCollected(); }),
                   *this);
    }),
               *this);
}

void DestroyIfNotCollected::Watch() {
    CollectableItem* item = collectableItem.Get();
    if (!item || (watched_ && watched_.Get() == item)) return;
    watched_ = item;
    auto last = std::make_shared<bool>(false);
    lastCollected_ = last;
    // Runs while the item is being destroyed, when it can still be read.
    item->GetLifetime().Add(eng::MakeDisposable([last, item] { *last = item->Collected(); }));
}

bool DestroyIfNotCollected::WasCollected() {
    Watch();
    if (const CollectableItem* item = collectableItem.Get()) return item->Collected();
    // Gone: what it was when it went, if it is the one watched; never set, or
    // gone before it was watched, it counts as not collected.
    return collectableItem.WasSet() && collectableItem.Raw() == watched_.Raw() && *lastCollected_;
}

void DestroyIfNotCollected::DestroyUnlessCollected() {
    if (WasCollected()) return;
    GetWorld().Destroy(&Object());
}

}  // namespace game

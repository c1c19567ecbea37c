/*
 * Keeps one reactive count per soldier kind, and the selected kind, as state shared by the drawing
 * controls. Entering Drawing tallies the children of the collected-soldiers container;
 * SoldierButton then shows the counts and sets the selection, and SoldierCreator reads the
 * selection, asks whether a soldier is left and lowers the count after placing one. The tally has
 * to come before a button looks its kind up.
 */
#include "game/battle/soldier_bag.h"

#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/log/log.h"
#include "engine/rx/frame_sources.h"
#include "game/items/collected_soldiers.h"
#include "game/phases/game_phase_manager.h"
#include "game/soldiers/soldier.h"
#include "toolbox/config/service_locator.h"

namespace game {

void SoldierBag::SelectId(const toolbox::Id* id) {
    // Another asset of the selected kind's value is the same kind: no change.
    const toolbox::Id* current = selectedId.Value();
    if (current && id && current->Equals(id)) return;
    selectedId.SetValue(id);
}

void SoldierBag::RemoveSelectedId() {
    selectedId.SetValue(nullptr);
}

eng::rx::ReactiveProperty<int>* SoldierBag::CountOf(const toolbox::Id* id) const {
    if (!id) return nullptr;
    auto it = collectedSoldiersDict.find(id);
    return it == collectedSoldiersDict.end() ? nullptr : it->second.get();
}

void SoldierBag::DecrementSoldierCount() {
    // There is no floor at zero here: SoldierCreator calls this only after HasSelectedSoldier
    // held, so a count of 1 goes to 0 and not below.
    if (auto* count = CountOf(selectedId.Value())) count->SetValue(count->Value() - 1);
}

bool SoldierBag::HasSelectedSoldier() const {
    auto* count = CountOf(selectedId.Value());
    return count && count->Value() > 0;
}

void SoldierBag::OnStarted() {
    gamePhaseManager = toolbox::ServiceLocator::RequireService<GamePhaseManager>();
    eng::AddTo(gamePhaseManager->ObservePhase()
                   .Where([](const Phase& phase) { return phase == Phase::Drawing; })
                   .Subscribe([this](const Phase&) { FillCollectedSoldiersDictionary(); }),
               this);
}

void SoldierBag::FillCollectedSoldiersDictionary() {
    eng::SceneObject& container = CollectedSoldiers::Instance()->Object();
    for (eng::Transform* child : container.GetTransform().Children()) {
        Soldier* soldier = child->Object().GetComponentInChildren<Soldier>(true);
        // Every collected item is authored with a soldier of a kind; one
        // without has nothing to count.
        if (!soldier) {
            eng::log::Warning("SoldierBag: collected item '{}' carries no Soldier", child->Object().Name());
            continue;
        }
        const toolbox::Id* kind = soldier->Id();
        if (!kind) {
            eng::log::Warning("SoldierBag: the Soldier on '{}' has no id", soldier->Object().Name());
            continue;
        }
        // Raises the existing property rather than replacing it, since buttons subscribe to that
        // very object. Three items of one new kind make an entry at 1, then 2, then 3.
        if (auto* count = CountOf(kind)) {
            count->SetValue(count->Value() + 1);
        } else {
            collectedSoldiersDict.emplace(kind, std::make_shared<eng::rx::ReactiveProperty<int>>(1));
        }
    }
}

}  // namespace game

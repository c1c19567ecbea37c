#pragma once
// The soldiers the player may still place, counted by kind when the drawing
// phase begins, and the kind the player has picked.

#include <memory>

#include "engine/rx/reactive_property.h"
#include "toolbox/identifiers/id.h"
#include "toolbox/singletons/scene_singleton.h"

namespace game {

class GamePhaseManager;

class SoldierBag : public toolbox::SceneSingleton<SoldierBag> {
  public:
    // One count per kind; two Id assets of one value share a count.
    using CountMap = toolbox::IdMap<std::shared_ptr<eng::rx::ReactiveProperty<int>>>;

    SoldierBag() = default;

    const CountMap& CollectedSoldiersDict() const { return collectedSoldiersDict; }
    const eng::rx::ReactiveProperty<const toolbox::Id*>& SelectedId() const { return selectedId; }

    void SelectId(const toolbox::Id* id);
    void RemoveSelectedId();
    // Lowers the selected kind's count; nothing without a selection or an entry.
    void DecrementSoldierCount();
    // A kind is selected, counted, and has a soldier left.
    bool HasSelectedSoldier() const;

  private:
    void OnStarted() override;
    void FillCollectedSoldiersDictionary();
    // The entry counting `id`, or null.
    eng::rx::ReactiveProperty<int>* CountOf(const toolbox::Id* id) const;

    CountMap collectedSoldiersDict;
    std::shared_ptr<GamePhaseManager> gamePhaseManager;
    eng::rx::ReactiveProperty<const toolbox::Id*> selectedId{nullptr};
};

}  // namespace game

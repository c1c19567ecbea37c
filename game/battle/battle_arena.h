#pragma once
// Knows which soldiers are alive on each side once the attack begins, and
// ends the battle: lost when the player's side is empty, won when the enemy's
// is. Soldiers ask it about their opponents.

#include <cstdint>
#include <memory>

#include <glm/vec3.hpp>

#include "engine/core/handle.h"
#include "engine/rx/reactive_collection.h"
#include "game/soldiers/opponent_lookup.h"
#include "toolbox/singletons/scene_singleton.h"

namespace game {

class GamePhaseManager;
class Soldier;

class BattleArena : public toolbox::SceneSingleton<BattleArena>, public IOpponentLookup {
  public:
    BattleArena() = default;

    // Living soldiers in filing order: the player's (owner id 2), the enemy's (1).
    eng::rx::ReactiveCollection<eng::Handle<Soldier>> playerSoldiers;
    eng::rx::ReactiveCollection<eng::Handle<Soldier>> enemySoldiers;

    // Whether the side opposite `id` still has a soldier; false for an id of neither side.
    bool DoesOpponentHaveAliveSoldier(std::uint32_t id) override;
    // The nearest soldier of the other side, the first filed among equals; null when none.
    Soldier* GetClosestOpponent(Soldier& soldier) override;

    // Files a soldier that came onto the field while the battle runs (placed
    // after the attack began), as if it had stood there from the start: it is
    // listed, found as an opponent and counted for the end. Before the attack,
    // after the battle's end and for a soldier already listed, nothing.
    void JoinBattle(Soldier& soldier);

  private:
    // One side's soldiers on a grid by x and z, for the nearest-opponent
    // search: made again when the list or any transform changed.
    struct SideGrid;
    struct SideGrids;
    Soldier* ClosestOn(const eng::rx::ReactiveCollection<eng::Handle<Soldier>>& opponents, SideGrid& grid,
                       glm::vec3 from);

    void OnCreated() override;
    void OnStarted() override;
    void FillSoldierLists();
    void File(const eng::Handle<Soldier>& soldier);
    void ObserveBattleEnd();
    void SaveLateEarnings();

    std::shared_ptr<GamePhaseManager> gamePhaseManager;
    // This attack's end, shared by its two watches; null before the attack.
    std::shared_ptr<bool> battleEnded_;
    std::shared_ptr<SideGrids> grids_;
};

}  // namespace game

#include "game/battle/battle_arena.h"

#include <limits>
#include <vector>

#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/log/log.h"
#include "engine/rx/frame_sources.h"
#include "engine/rx/subject.h"
#include "game/config/constants.h"
#include "game/config/save_store.h"
#include "game/phases/game_phase_manager.h"
#include "game/soldiers/soldier.h"
#include "game/soldiers/soldier_finder.h"
#include "game/upgrades/player_money.h"
#include "game/upgrades/upgrade_resetter.h"
#include "toolbox/config/service_locator.h"
#include "toolbox/events/event_bus.h"
#include "toolbox/state/game.h"

namespace game {

bool BattleArena::DoesOpponentHaveAliveSoldier(std::uint32_t id) {
    if (id == OwnerIds::EnemyId) return playerSoldiers.Count() > 0;
    if (id == OwnerIds::PlayerId) return enemySoldiers.Count() > 0;
    return false;
}

Soldier* BattleArena::GetClosestOpponent(Soldier& soldier) {
    const auto& opponents = soldier.OwnerId() == OwnerIds::PlayerId ? enemySoldiers : playerSoldiers;
    if (opponents.Count() == 0) {
        eng::log::Info("opponent list is empty");
        return nullptr;
    }
    const glm::vec3 from = soldier.GetTransform().Position();
    Soldier* closest = nullptr;
    float best = std::numeric_limits<float>::infinity();
    for (const eng::Handle<Soldier>& opponent : opponents) {
        Soldier* live = opponent.Get();
        if (!live) continue;  // destroyed without dying: not an opponent any more
        const glm::vec3 d = live->GetTransform().Position() - from;
        const float distance = d.x * d.x + d.y * d.y + d.z * d.z;
        if (!closest || distance < best) {
            closest = live;
            best = distance;
        }
    }
    return closest;
}

void BattleArena::OnStarted() {
    gamePhaseManager = toolbox::ServiceLocator::RequireService<GamePhaseManager>();
    eng::AddTo(gamePhaseManager->ObservePhase()
                   .Where([](const Phase& phase) { return phase == Phase::Attack; })
                   .Subscribe([this](const Phase&) {
                       FillSoldierLists();
                       ObserveBattleEnd();
                   }),
               this);
}

void BattleArena::FillSoldierLists() {
    for (eng::SceneObject* object : GetWorld().FindObjectsWithTag(Tags::SoldierFinder)) {
        auto* finder = object->GetComponent<SoldierFinder>();
        if (!finder) continue;  // an authoring fault; the object names no soldier
        File(eng::Handle<Soldier>(finder->GetSoldier()));
    }
}

void BattleArena::File(const eng::Handle<Soldier>& soldier) {
    if (!soldier) return;
    auto* list = soldier->OwnerId() == OwnerIds::EnemyId    ? &enemySoldiers
                 : soldier->OwnerId() == OwnerIds::PlayerId ? &playerSoldiers
                                                            : nullptr;
    if (!list) {
        eng::log::Info("Soldier does not added into any list with ownerId {}", soldier->OwnerId());
        return;
    }
    list->Add(soldier);
    eng::AddTo(soldier->OnDeath().Subscribe([list, soldier](const eng::rx::Unit&) { list->Remove(soldier); }),
               this);
}

void BattleArena::JoinBattle(Soldier& soldier) {
    if (!battleEnded_ || *battleEnded_ || !gamePhaseManager ||
        gamePhaseManager->CurrentPhase() != Phase::Attack)
        return;
    const eng::Handle<Soldier> joining(soldier);
    if (playerSoldiers.Contains(joining) || enemySoldiers.Contains(joining)) return;
    File(joining);
}

void BattleArena::ObserveBattleEnd() {
    auto game = toolbox::ServiceLocator::RequireService<toolbox::Game>();
    // Shared by this phase's two watches: once it is set, neither fires.
    auto battleEnded = std::make_shared<bool>(false);
    battleEnded_ = battleEnded;
    auto phases = gamePhaseManager;
    auto watch = [this, battleEnded](const eng::rx::ReactiveCollection<eng::Handle<Soldier>>& side,
                                     std::function<void()> outcome) {
        auto fired = std::make_shared<eng::SerialDisposable>();
        eng::AddTo(fired, this);
        fired->Set(side.ObserveCountChanged(true).Subscribe([battleEnded, fired, outcome](const int& count) {
            if (count != 0 || *battleEnded) return;
            *battleEnded = true;
            fired->Dispose();
            outcome();
        }));
    };
    watch(playerSoldiers, [this, game, phases] {
        game->LoseGame();
        phases->SetPhase(Phase::AttackEnded);
        // What the lost battle earned is kept at once, as a win's reset keeps
        // it: quitting on the result screen loses nothing. The retry's load
        // writes the same values again.
        toolbox::RequireEventBus().Raise(SaveEvent());
        SaveLateEarnings();
    });
    watch(enemySoldiers, [this, game, phases] {
        game->WinGame();
        phases->SetPhase(Phase::AttackEnded);
        toolbox::ServiceLocator::RequireService<UpgradeResetter>()->ResetAllUpgrades();
        SaveLateEarnings();
    });
}

// An attack under way at the end still lands, and an enemy it kills then
// still pays its bounty: each such coin is saved too, so the save always
// holds what the result screen shows.
void BattleArena::SaveLateEarnings() {
    auto money = toolbox::ServiceLocator::GetService<PlayerMoney>();
    if (!money) return;
    eng::AddTo(money->ObserveMoney().Skip(1).Subscribe(
                   [](const int&) { toolbox::RequireEventBus().Raise(SaveEvent()); }),
               this);
}

}  // namespace game

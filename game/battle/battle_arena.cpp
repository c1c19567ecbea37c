#include "game/battle/battle_arena.h"

#include <algorithm>
#include <cmath>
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

// A side's live soldiers by cell, each with its place in the list: the
// search finds what a walk of the whole list would, the first filed among
// equals included, looking at the cells around the soldier only.
struct BattleArena::SideGrid {
    struct Entry {
        glm::vec3 position;
        int index;  // in the list
    };
    uint64_t version = 0;    // of the transforms when made
    uint64_t lastSeen = 0;   // the transforms' version at the last search
    bool usable = false;
    std::vector<const Soldier*> filed;  // the list as it was made from
    float cell = 1.0f, minX = 0, minZ = 0;
    int nx = 0, nz = 0;
    std::vector<int> start;  // per cell, its first entry; one more at the end
    std::vector<Entry> entries;

    bool Current(const eng::rx::ReactiveCollection<eng::Handle<Soldier>>& list) const {
        if (version != eng::Transform::LatestVersion() || filed.size() != list.Items().size()) return false;
        for (size_t i = 0; i < filed.size(); ++i)
            if (filed[i] != list.Items()[i].Raw()) return false;
        return true;
    }
    void Make(const eng::rx::ReactiveCollection<eng::Handle<Soldier>>& list) {
        version = eng::Transform::LatestVersion();
        filed.clear();
        for (const eng::Handle<Soldier>& h : list) filed.push_back(h.Raw());
        std::vector<Entry> live;
        float maxX = 0, maxZ = 0;
        usable = true;
        for (size_t i = 0; i < list.Items().size(); ++i) {
            Soldier* s = list.Items()[i].Get();
            if (!s) continue;
            const glm::vec3 p = s->GetTransform().Position();
            if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) usable = false;
            if (live.empty()) minX = maxX = p.x, minZ = maxZ = p.z;
            minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
            minZ = std::min(minZ, p.z), maxZ = std::max(maxZ, p.z);
            live.push_back({p, static_cast<int>(i)});
        }
        entries.clear();
        if (!usable || live.empty()) return;
        const float w = maxX - minX, d = maxZ - minZ;
        cell = std::max(1.0f, std::sqrt(std::max(w * d, 1.0f) / static_cast<float>(live.size())) * 1.5f);
        for (;;) {
            nx = static_cast<int>(w / cell) + 1;
            nz = static_cast<int>(d / cell) + 1;
            if (static_cast<size_t>(nx) * static_cast<size_t>(nz) <= 4 * live.size() + 64) break;
            cell *= 2.0f;
        }
        start.assign(static_cast<size_t>(nx) * static_cast<size_t>(nz) + 1, 0);
        auto cellOf = [&](const Entry& e) {
            const int cx = std::clamp(static_cast<int>((e.position.x - minX) / cell), 0, nx - 1);
            const int cz = std::clamp(static_cast<int>((e.position.z - minZ) / cell), 0, nz - 1);
            return static_cast<size_t>(cz) * static_cast<size_t>(nx) + static_cast<size_t>(cx);
        };
        for (const Entry& e : live) ++start[cellOf(e) + 1];
        for (size_t c = 1; c < start.size(); ++c) start[c] += start[c - 1];
        entries.resize(live.size());
        std::vector<int> next(start.begin(), start.end() - 1);
        for (const Entry& e : live) entries[static_cast<size_t>(next[cellOf(e)]++)] = e;  // list order kept per cell
    }
};

struct BattleArena::SideGrids {
    SideGrid player, enemy;
};

namespace {
float Squared(glm::vec3 d) { return d.x * d.x + d.y * d.y + d.z * d.z; }
}  // namespace

Soldier* BattleArena::ClosestOn(const eng::rx::ReactiveCollection<eng::Handle<Soldier>>& opponents, SideGrid& grid,
                                glm::vec3 from) {
    // Made only once two searches in a row saw the transforms unchanged: a
    // search alone between moves walks the list, as cheap as making the grid.
    const uint64_t now = eng::Transform::LatestVersion();
    const bool settled = grid.lastSeen == now;
    grid.lastSeen = now;
    bool current = grid.Current(opponents);
    if (!current && settled) {
        grid.Make(opponents);
        current = true;
    }
    if (current && grid.usable && !grid.entries.empty() && std::isfinite(from.x) &&
        std::isfinite(from.z)) {
        const int cx = static_cast<int>(std::floor((from.x - grid.minX) / grid.cell));
        const int cz = static_cast<int>(std::floor((from.z - grid.minZ) / grid.cell));
        const int reach = std::max({cx, grid.nx - 1 - cx, cz, grid.nz - 1 - cz, 0});
        Soldier* closest = nullptr;
        int closestIndex = 0;
        float best = std::numeric_limits<float>::infinity();
        for (int r = 0; r <= reach + 1; ++r) {
            // A ring further out lies at least (r - 1) cells away: with one
            // ring to spare for rounding, nothing there can be nearer.
            const float near = static_cast<float>(std::max(0, r - 2)) * grid.cell;
            if (closest && near * near > best) break;
            for (int z = cz - r; z <= cz + r; ++z) {
                if (z < 0 || z >= grid.nz) continue;
                const bool edge = z == cz - r || z == cz + r;
                for (int x = cx - r; x <= cx + r; x += edge ? 1 : 2 * r) {
                    if (x >= 0 && x < grid.nx) {
                        const size_t c = static_cast<size_t>(z) * static_cast<size_t>(grid.nx) + static_cast<size_t>(x);
                        for (int k = grid.start[c]; k < grid.start[c + 1]; ++k) {
                            const SideGrid::Entry& e = grid.entries[static_cast<size_t>(k)];
                            const float distance = Squared(e.position - from);
                            if (closest && !(distance < best || (distance == best && e.index < closestIndex))) continue;
                            Soldier* live = opponents.Items()[static_cast<size_t>(e.index)].Get();
                            if (!live) continue;
                            closest = live;
                            closestIndex = e.index;
                            best = distance;
                        }
                    }
                    if (r == 0) break;
                }
            }
        }
        return closest;
    }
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

Soldier* BattleArena::GetClosestOpponent(Soldier& soldier) {
    const bool player = soldier.OwnerId() == OwnerIds::PlayerId;
    const auto& opponents = player ? enemySoldiers : playerSoldiers;
    if (opponents.Count() == 0) {
        eng::log::Info("opponent list is empty");
        return nullptr;
    }
    if (!grids_) grids_ = std::make_shared<SideGrids>();
    return ClosestOn(opponents, player ? grids_->enemy : grids_->player, soldier.GetTransform().Position());
}

void BattleArena::OnCreated() {
    FileOpponentLookup(*this, *this);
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

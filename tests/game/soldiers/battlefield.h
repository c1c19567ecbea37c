#pragma once
// A battlefield for soldier tests: the frame fixture with the game's phase,
// money and colour services, real physics over a ground plate, a stand-in
// arena that answers the soldiers' opponent questions, and soldiers built in
// code in the shape of the authored templates.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <glm/vec3.hpp>

#include "engine/core/handle.h"
#include "game/config/repositories.h"
#include "game/phases/game_phase_manager.h"
#include "game/soldiers/opponent_lookup.h"
#include "game/soldiers/soldier.h"
#include "game/soldiers/soldier_setup.h"
#include "game/upgrades/player_money.h"
#include "tests/support/frame_fixture.h"

namespace eng {
class Template;
namespace anim {
class Animator;
}
namespace render {
class Renderer;
}
}  // namespace eng

namespace game::test {

// Every living soldier of the other side, nearest first as the arena answers.
class StandInArena : public eng::Component, public IOpponentLookup {
  public:
    bool DoesOpponentHaveAliveSoldier(std::uint32_t ownerId) override;
    Soldier* GetClosestOpponent(Soldier& soldier) override;
};

// Opens the move lock to tests.
class LockProbe : public Soldier {
  public:
    using Soldier::LockMoving;
};

enum class Kind { Plain, Melee, Shooter, Probe };

struct SoldierSpec {
    const char* name = nullptr;  // default: "Ally" or "Enemy"
    bool enemy = false;
    glm::vec3 position{0.0f};
    Kind kind = Kind::Plain;
    float maxHealth = 10.0f;
    float damage = 1.0f;
    float attackCooldown = 1.0f;
    float moveSpeed = 2.0f;
    float attackRadius = 1.5f;
    float moveUntilDistance = 1.0f;
    int moneyWorth = 5;
    const eng::Template* projectile = nullptr;  // shooters
    bool useThrowParameter = false;
    bool withAnimator = true;
    bool withMoneyPopup = true;
};

class Battlefield : public eng::test::FrameFixture {
  protected:
    void SetUp() override;

    Soldier* Spawn(const SoldierSpec& params);
    void SetPhase(Phase phase) { phases->SetPhase(phase); }
    // Attack, then the frame in which the second half of the start runs.
    void StartBattle();

    static eng::anim::Animator& AnimatorOf(Soldier& soldier);
    // "parameter=value" for every parameter set on the soldier's animator.
    std::vector<std::string> ParameterLog(Soldier& soldier);
    static float Health(const Soldier& soldier);
    // Distinct colours per side and kind of renderer.
    static constexpr eng::Color kAllySoldier{0.0f, 0.0f, 1.0f, 1.0f};
    static constexpr eng::Color kAllyItems{0.0f, 1.0f, 1.0f, 1.0f};
    static constexpr eng::Color kEnemySoldier{1.0f, 0.0f, 0.0f, 1.0f};
    static constexpr eng::Color kEnemyItems{1.0f, 1.0f, 0.0f, 1.0f};

    std::shared_ptr<GamePhaseManager> phases;
    std::shared_ptr<PlayerMoney> money;
    std::vector<std::shared_ptr<SoldierSetup>> setups;
    eng::SceneObject* ground = nullptr;
};

}  // namespace game::test

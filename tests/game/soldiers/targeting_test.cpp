#include <gtest/gtest.h>

#include "engine/core/scene_object.h"
#include "engine/anim/animator.h"
#include "engine/core/math.h"
#include "engine/core/world.h"
#include "engine/physics/rigidbody.h"
#include "tests/game/soldiers/battlefield.h"

namespace game::test {
namespace {

class Targeting : public Battlefield {
protected:
    bool InRange(Soldier& s, Soldier& other) { return s.OpponentsInAttackRange.Contains(Soldier::SoldierRef(&other)); }
};

TEST_F(Targeting, OpponentInsideTheRadiusAtTheStartIsInRange) {
    Soldier* me = Spawn({.position = {0, 0, 0}, .moveSpeed = 0.0f, .attackRadius = 2.0f});
    Soldier* friendNear = Spawn({.position = {1, 0, 0}, .moveSpeed = 0.0f});
    Soldier* enemy = Spawn({.enemy = true, .position = {0, 0, 1.5f}, .maxHealth = 1.0f, .moveSpeed = 0.0f});
    Step(5);
    StartBattle();
    EXPECT_TRUE(InRange(*me, *enemy));
    EXPECT_FALSE(InRange(*me, *friendNear));
    EXPECT_FALSE(InRange(*me, *me));
    EXPECT_EQ(me->OpponentsInAttackRange.Count(), 1);
    EXPECT_EQ(me->AttackTarget.Value().Get(), enemy);
    enemy->TakeDamage(1.0f);
    EXPECT_EQ(me->OpponentsInAttackRange.Count(), 0);
}

}  // namespace
}  // namespace game::test

/*
 * Checks whom a soldier attacks, whom it walks towards, and how it moves and turns as a result.
 * Each test spawns soldiers at chosen positions, steps at least one frame, starts the battle, and
 * then reads the targets, the transform or the animator's run flag. Two targets are kept apart:
 * the attack target is taken from opponents that came inside the attack radius, while the move
 * target is the closest opponent at any distance. A death changes either target only in the
 * following frame, so the tests step between the killing blow and the check for a replacement.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/anim/animator.h"
#include "engine/core/math.h"
#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "tests/game/soldiers/battlefield.h"

namespace game::test {
namespace {

class Targeting : public Battlefield {
  protected:
    bool InRange(Soldier& s, Soldier& other) {
        return s.OpponentsInAttackRange.Contains(Soldier::SoldierRef(&other));
    }
};

TEST_F(Targeting, OpponentInsideTheRadiusAtTheStartIsInRange) {
    // The friend at distance 1 and the enemy at 1.5 are both inside the radius of 2, so only their
    // side can explain why one is listed and the other is not.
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
    // One point of damage uses up the whole maxHealth of 1. There is no step before the count is
    // read, so the dead soldier has to leave the range set within the damage call itself.
    enemy->TakeDamage(1.0f);
    EXPECT_EQ(me->OpponentsInAttackRange.Count(), 0);
}

}  // namespace
}  // namespace game::test

namespace game::test {
namespace {

TEST_F(Targeting, FirstOpponentToEnterBecomesTheTargetAndStaysAfterLeaving) {
    Soldier* me = Spawn({.position = {0, 0, 0}, .moveSpeed = 0.0f, .attackRadius = 2.0f});
    Soldier* enemy = Spawn({.enemy = true, .position = {10, 0, 0}, .moveSpeed = 0.0f});
    Step(5);
    StartBattle();
    EXPECT_FALSE(me->AttackTarget.Value());
    // Walk the enemy through the range on a kinematic body.
    enemy->_rigidbody->SetIsKinematic(true);
    // At 1.5 the enemy is inside the radius of 2; at 6, further down, it is well outside. The jump
    // needs frames afterwards before the range set notices it.
    enemy->GetTransform().SetPosition({1.5f, 0, 0});
    Step(2);
    EXPECT_TRUE(InRange(*me, *enemy));
    EXPECT_EQ(me->AttackTarget.Value().Get(), enemy);
    enemy->GetTransform().SetPosition({6, 0, 0});
    Step(2);
    EXPECT_FALSE(InRange(*me, *enemy));
    // Leaving the range empties the set but does not clear the target: the two are separate state,
    // and code reading one must not assume the other agrees.
    EXPECT_EQ(me->AttackTarget.Value().Get(), enemy);
}

TEST_F(Targeting, DeadTargetIsReplacedByARemainingOpponentOneFrameLater) {
    Soldier* me = Spawn({.position = {0, 0, 0}, .moveSpeed = 0.0f, .attackRadius = 3.0f});
    Soldier* a =
        Spawn({.name = "A", .enemy = true, .position = {1.5f, 0, 0}, .maxHealth = 1.0f, .moveSpeed = 0.0f});
    Soldier* b =
        Spawn({.name = "B", .enemy = true, .position = {-1.5f, 0, 0}, .maxHealth = 1.0f, .moveSpeed = 0.0f});
    Soldier* c =
        Spawn({.name = "C", .enemy = true, .position = {0, 0, 1.5f}, .maxHealth = 1.0f, .moveSpeed = 0.0f});
    Step(5);
    StartBattle();
    // All three stand 1.5 away, inside the radius of 3. Which of them becomes the target first is
    // not fixed, so the test records the choice instead of expecting a name.
    ASSERT_EQ(me->OpponentsInAttackRange.Count(), 3);
    Soldier* first = me->AttackTarget.Value().Get();
    ASSERT_NE(first, nullptr);
    first->TakeDamage(1.0f);
    EXPECT_EQ(me->AttackTarget.Value().Get(), first);  // not yet
    Step();
    Soldier* second = me->AttackTarget.Value().Get();
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, first);
    EXPECT_TRUE(second == a || second == b || second == c);

    // The last ones die: none one frame later, and it stays none.
    for (Soldier* s : {a, b, c}) s->TakeDamage(1.0f);
    Step();
    EXPECT_FALSE(me->AttackTarget.Value());
    // Longer than the 60 frames that the once-a-second poll needs to come round, so a poll that
    // picked up a dead soldier would show here.
    Step(90);
    EXPECT_FALSE(me->AttackTarget.Value());
}

TEST_F(Targeting, WaitForATargetEndsWithTheBattle) {
    Soldier* me = Spawn({.position = {0, 0, 0}, .moveSpeed = 0.0f, .attackRadius = 2.0f});
    Soldier* enemy = Spawn({.enemy = true, .position = {10, 0, 0}, .moveSpeed = 0.0f});
    Step(5);
    StartBattle();
    Step(61);  // past the first poll, so the next is a second away
    // Ending the attack phase ends the wait that would otherwise take the first opponent to enter.
    // The enemy moves in only after this, so the range set fills while the target stays empty
    // until the poll.
    SetPhase(Phase::AttackEnded);
    enemy->_rigidbody->SetIsKinematic(true);
    enemy->GetTransform().SetPosition({1.5f, 0, 0});
    Step(2);
    EXPECT_TRUE(InRange(*me, *enemy));
    EXPECT_FALSE(me->AttackTarget.Value());  // no wait any more
    Step(60);
    EXPECT_EQ(me->AttackTarget.Value().Get(), enemy);  // the once-a-second poll still runs
}

TEST_F(Targeting, StopDistanceIsStrict) {
    struct Case {
        float distance;
        bool moves;
    };
    // The soldier walks only while the distance is greater than moveUntilDistance. At exactly 1.5
    // it stands still; at 1.6 it walks. 1.5 has an exact float value, so the equal case really is
    // equal.
    for (const Case c : {Case{1.5f, false}, Case{1.6f, true}}) {
        Soldier* me = Spawn(
            {.position = {0, 0, 0}, .moveSpeed = 2.0f, .attackRadius = 0.5f, .moveUntilDistance = 1.5f});
        Soldier* enemy = Spawn({.enemy = true, .position = {0, 0, c.distance}, .moveSpeed = 0.0f});
        // Kinematic bodies without gravity keep the spawned distance exact; a small fall or push
        // would spoil the equal case.
        for (Soldier* s : {me, enemy}) {
            s->_rigidbody->SetIsKinematic(true);
            s->_rigidbody->SetUseGravity(false);
        }
        Step();
        StartBattle();
        EXPECT_EQ(me->MoveTarget.Value().Get(), enemy);
        Step(3);
        const float moved = me->GetTransform().Position().z;
        EXPECT_EQ(moved > 0.0f, c.moves) << c.distance;
        EXPECT_EQ(AnimatorOf(*me).GetBool("run"), c.moves) << c.distance;
        // Both soldiers go before the next case, as a leftover enemy could be chosen as the
        // closest opponent of the next soldier.
        for (Soldier* s : {me, enemy}) world().Destroy(&s->Object());
        Step();
    }
}

TEST_F(Targeting, MovesStraightAtTheTargetAtItsSpeedPerStep) {
    Soldier* me =
        Spawn({.position = {0, 0, 0}, .moveSpeed = 2.0f, .attackRadius = 0.5f, .moveUntilDistance = 1.0f});
    Soldier* enemy = Spawn({.enemy = true, .position = {6, 8, 0}, .moveSpeed = 0.0f});
    for (Soldier* s : {me, enemy}) {
        s->_rigidbody->SetIsKinematic(true);
        s->_rigidbody->SetUseGravity(false);
    }
    Step();
    StartBattle();
    const glm::vec3 before = me->GetTransform().Position();
    // Walking advances per physics step, not per frame, and ten frames need not hold ten steps.
    // Counting the steps actually taken keeps the expected distance right for any frame length.
    const int steps = eng::physics::PhysicsWorld::Of(world()).StepCount();
    Step(10);
    const int taken = eng::physics::PhysicsWorld::Of(world()).StepCount() - steps;
    const glm::vec3 moved = me->GetTransform().Position() - before;
    // 0.04 a step along (0.6, 0.8, 0): upwards too.
    EXPECT_NEAR(moved.x, 0.024f * taken, 1e-4f);
    EXPECT_NEAR(moved.y, 0.032f * taken, 1e-4f);
    EXPECT_NEAR(moved.z, 0.0f, 1e-6f);
}

TEST_F(Targeting, MoveLockStopsWalkingAndRunning) {
    // The cast is valid only because Kind::Probe is asked for in the same call; LockMoving is
    // reached through that type.
    auto* me = static_cast<LockProbe*>(
        Spawn({.kind = Kind::Probe, .moveSpeed = 2.0f, .attackRadius = 0.5f, .moveUntilDistance = 1.0f}));
    Soldier* enemy = Spawn({.enemy = true, .position = {0, 0, 10}, .moveSpeed = 0.0f});
    me->_rigidbody->SetIsKinematic(true);
    me->_rigidbody->SetUseGravity(false);
    Step();
    StartBattle();
    Step(5);
    EXPECT_TRUE(AnimatorOf(*me).GetBool("run"));
    // The run flag must drop inside this call, before another frame. At 1/60 s a frame, the 21
    // frames that follow last 0.35 s and are still locked, while the 41 frames up to the last
    // checks last about 0.68 s and are past the lock.
    me->LockMoving(0.5f);
    EXPECT_FALSE(AnimatorOf(*me).GetBool("run"));
    Step();
    // Read one frame after the lock, so the test leaves open whether that frame still moves the
    // soldier. From here on the position must be exactly equal, not just near.
    const float z = me->GetTransform().Position().z;
    Step(20);
    EXPECT_EQ(me->GetTransform().Position().z, z);
    EXPECT_FALSE(AnimatorOf(*me).GetBool("run"));
    Step(20);
    EXPECT_GT(me->GetTransform().Position().z, z);
    EXPECT_TRUE(AnimatorOf(*me).GetBool("run"));
    (void)enemy;
}

TEST_F(Targeting, MoveTargetIsRenewedOnDeathAndGoesNoneWhenTheSideIsEmpty) {
    Soldier* me = Spawn({.position = {0, 0, 0}, .moveSpeed = 0.5f, .attackRadius = 0.5f});
    Soldier* near =
        Spawn({.name = "Near", .enemy = true, .position = {0, 0, 5}, .maxHealth = 1.0f, .moveSpeed = 0.0f});
    Soldier* far =
        Spawn({.name = "Far", .enemy = true, .position = {0, 0, 9}, .maxHealth = 1.0f, .moveSpeed = 0.0f});
    Step(5);
    StartBattle();
    // The closer opponent wins, 5 against 9, although both are far outside the attack radius of
    // 0.5.
    EXPECT_EQ(me->MoveTarget.Value().Get(), near);
    Step(3);
    EXPECT_TRUE(AnimatorOf(*me).GetBool("run"));
    near->TakeDamage(1.0f);
    // The dead soldier is still the move target until the next frame, so readers must cope with a
    // target that has just died.
    EXPECT_EQ(me->MoveTarget.Value().Get(), near);
    Step();
    EXPECT_EQ(me->MoveTarget.Value().Get(), far);
    far->TakeDamage(1.0f);
    Step();
    EXPECT_FALSE(me->MoveTarget.Value());
    EXPECT_FALSE(AnimatorOf(*me).GetBool("run"));
}

TEST_F(Targeting, FacesTheAttackTargetFirstAndKeepsItsRotationWithoutTargets) {
    Soldier* me = Spawn({.position = {0, 0, 0}, .moveSpeed = 0.0f, .attackRadius = 2.0f});
    Soldier* close = Spawn(
        {.name = "Close", .enemy = true, .position = {1.5f, 0, 0}, .maxHealth = 1.0f, .moveSpeed = 0.0f});
    Soldier* lonely = Spawn({.name = "Lonely", .position = {0, 0, -20}, .moveSpeed = 0.0f});
    for (Soldier* s : {me, close, lonely}) s->_rigidbody->SetIsKinematic(true);
    // The move target is the closest opponent; make the attack target another one.
    Soldier* other = Spawn(
        {.name = "Other", .enemy = true, .position = {0, 0, 1.8f}, .maxHealth = 1.0f, .moveSpeed = 0.0f});
    other->_rigidbody->SetIsKinematic(true);
    Step(2);
    StartBattle();
    // Both enemies are in range and either could have been chosen, so the attack target is set by
    // hand. Close, at 1.5, stays the move target because Other is at 1.8.
    me->AttackTarget.SetValue(other);
    Step(3);
    EXPECT_EQ(me->MoveTarget.Value().Get(), close);
    const glm::vec3 forward = me->GetTransform().Forward();
    EXPECT_NEAR(forward.z, 1.0f, 1e-4f);  // at Other, not at Close

    // From (0, 0, -20), Close is about 20.06 away and Other 21.8, so the friend faces Close. The x
    // part of that direction is 1.5 / 20.06, about 0.075.
    EXPECT_NEAR(lonely->GetTransform().Forward().x, 1.5f / std::sqrt(1.5f * 1.5f + 20.0f * 20.0f), 1e-4f);
    // Lonely's opponents are Close and Other; once both are gone it has no
    // target and keeps whatever rotation it has.
    close->TakeDamage(1.0f);
    other->TakeDamage(1.0f);
    Step(2);
    EXPECT_FALSE(lonely->MoveTarget.Value());
    const glm::quat turned = eng::FromEuler({0, 33, 0});
    lonely->GetTransform().SetRotation(turned);
    Step(5);
    // Compared exactly: without a target nothing may write the rotation, not even a recomputed
    // value that is almost the same.
    EXPECT_EQ(lonely->GetTransform().Rotation(), turned);
}

TEST_F(Targeting, FacingTurnsTheTransformInAFrameWithoutAPhysicsStep) {
    // A dynamic body, as the shipped soldiers have; the target stands higher.
    Soldier* me = Spawn({.position = {0, 0, 0}, .moveSpeed = 0.0f});
    Soldier* high = Spawn({.name = "High", .enemy = true, .position = {0, 3, 4}, .moveSpeed = 0.0f});
    high->_rigidbody->SetIsKinematic(true);
    Step(2);
    StartBattle();
    Step(2);
    ASSERT_EQ(me->MoveTarget.Value().Get(), high);
    for (glm::vec3 to : {glm::vec3(4, 3, 0), glm::vec3(-3, 1, -3)}) {
        high->GetTransform().SetPosition(to);
        // A frame too short for a fixed step.
        int tries = 0;
        // Even a 1 ms frame can complete a fixed step when the time carried over is nearly enough.
        // The loop tries up to three frames until one has no step, and the assertion below stops
        // the test if none did.
        do Step(1, 0.001f);
        while (world().GetTime().StepsThisFrame() != 0 && ++tries < 3);
        ASSERT_EQ(world().GetTime().StepsThisFrame(), 0);
        // The position is read after stepping because a dynamic body may have shifted; the wanted
        // direction includes the height difference.
        const glm::vec3 own = me->GetTransform().Position();
        const glm::vec3 wanted = glm::normalize(high->GetTransform().Position() - own);
        EXPECT_NEAR(glm::distance(me->GetTransform().Forward(), wanted), 0.0f, 1e-4f);
        // The next step keeps the turn and the body takes it too.
        Step(1, 0.02f);
        ASSERT_GE(world().GetTime().StepsThisFrame(), 1);
        const glm::vec3 now = glm::normalize(high->GetTransform().Position() - me->GetTransform().Position());
        EXPECT_NEAR(glm::distance(me->GetTransform().Forward(), now), 0.0f, 1e-4f);
        EXPECT_NEAR(glm::distance(me->_rigidbody->Rotation() * eng::kForward, now), 0.0f, 1e-2f);
    }
}

}  // namespace
}  // namespace game::test

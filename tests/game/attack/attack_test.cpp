/*
 * Tests how soldiers attack: melee hits, aimed and ballistic shots, projectile damage and whole
 * fights. Soldiers are spawned on the shared Battlefield, StartBattle sets their loops going, and
 * Step or StepUntil runs frames until the result can be read. Some tests leave out the animator
 * and set AttackTarget and AttackFramePlayed by hand, which fixes the moment of the hit; others
 * let targeting and animation run by themselves. Frames last 1/60 s, so step counts here are also
 * time limits.
 */
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/anim/animator.h"
#include "engine/assets/template.h"
#include "engine/core/math.h"
#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/effects.h"
#include "engine/render/renderer.h"
#include "game/attack/projectile.h"
#include "game/attack/projectile_shooter.h"
#include "game/config/constants.h"
#include "game/soldiers/soldier_finder.h"
#include "game/soldiers/soldier_layers.h"
#include "tests/game/soldiers/battlefield.h"
#include "toolbox/identifiers/id.h"

namespace game::test {
namespace {

// These are shipped templates. The shot speed of 20 and the life of 3 s expected below are not set
// by the tests but come with the projectiles.
const eng::Template& Arrow() {
    return *eng::assets::LoadTemplate("ProjectileArrow");
}
const eng::Template& Bomb() {
    return *eng::assets::LoadTemplate("ProjectileBomb");
}

class Attacks : public Battlefield {
  protected:
    // Counts entries by how they begin, so "attackIndex=" matches whatever value follows, while
    // "attack=set" does not match an attackIndex entry.
    int Count(const std::vector<std::string>& log, const std::string& prefix) {
        return static_cast<int>(std::count_if(log.begin(), log.end(),
                                              [&](const std::string& e) { return e.rfind(prefix, 0) == 0; }));
    }
    // Soldiers that stand where they are put.
    Soldier* Statue(SoldierSpec params) {
        params.moveSpeed = 0.0f;
        Soldier* s = Spawn(params);
        // Speed 0 stops it from walking; being kinematic also stops collisions and gravity from
        // moving it.
        s->_rigidbody->SetIsKinematic(true);
        return s;
    }
    std::vector<Projectile*> Projectiles() { return world().FindAll<Projectile>(); }
    static float ElevationDegrees(glm::vec3 d) {
        return glm::degrees(std::atan2(d.y, std::sqrt(d.x * d.x + d.z * d.z)));
    }
};

// Follows one attack in time: it starts in the first check, does its damage at the clip's hit
// frame about 0.5 s later, and is followed by the next attack after the 1 s cooldown.
TEST_F(Attacks, MeleeAttacksAtOnceHitsAtTheHitFrameAndAgainAfterTheCooldown) {
    Soldier* me = Spawn({.name = "Me",
                         .kind = Kind::Melee,
                         .damage = 2.0f,
                         .attackCooldown = 1.0f,
                         .attackRadius = 2.0f,
                         .moveUntilDistance = 1.0f});
    // At 1.5 the foe is within the attack radius of 2, so no walk is needed before the first
    // attack.
    Soldier* enemy = Statue({.name = "Foe", .enemy = true, .position = {0, 0, 1.5f}, .maxHealth = 100.0f});
    Step(5);
    StartBattle();  // the loop is set up in this frame
    Step();         // and makes its first check here
    auto log = ParameterLog(*me);
    EXPECT_EQ(Count(log, "attack=set"), 1);
    ASSERT_EQ(Count(log, "attackIndex="), 1);
    const int index = AnimatorOf(*me).GetInteger("attackIndex");
    // Either animation index will do; the test only requires that one was set, once.
    EXPECT_TRUE(index == 0 || index == 1);
    EXPECT_FALSE(me->CanAttack.Value());
    EXPECT_EQ(me->AttackTimer.Value(), 1.0f - 1.0f / 60.0f);  // set, then this frame's countdown
    EXPECT_FALSE(me->CanMove.Value());
    // Taken in the frame the attack began, so both times below are measured from there with two
    // frames to spare.
    const double start = world().GetTime().Time();

    ASSERT_TRUE(StepUntil([&] { return Health(*enemy) < 100.0f; }, 120));
    EXPECT_NEAR(world().GetTime().Time() - start, 0.5, 2.0 / 60.0);  // the clip's hit frame
    EXPECT_EQ(Health(*enemy), 98.0f);
    // The flag is cleared once the hit is dealt, so that the next hit frame can raise it again.
    EXPECT_FALSE(me->AttackFramePlayed.Value());

    ASSERT_TRUE(StepUntil([&] { return Count(ParameterLog(*me), "attack=set") == 2; }, 120));
    EXPECT_NEAR(world().GetTime().Time() - start, 1.0, 2.0 / 60.0);
    EXPECT_TRUE(me->CanMove.Value() || me->MoveAnimationLocked.Value());
}

TEST_F(Attacks, TheHitGoesToTheTargetOfTheMomentOrToNobody) {
    // Without an animator no clip plays the hit frame, so the test raises it itself at a chosen
    // moment.
    Soldier* me = Spawn({.kind = Kind::Melee, .damage = 1.0f, .attackRadius = 3.0f, .withAnimator = false});
    Soldier* first = Statue({.name = "First", .enemy = true, .position = {1.5f, 0, 0}, .maxHealth = 5.0f});
    Soldier* second = Statue({.name = "Second", .enemy = true, .position = {-1.5f, 0, 0}, .maxHealth = 5.0f});
    Step(2);
    StartBattle();
    me->AttackTarget.SetValue(first);
    Step();
    EXPECT_FALSE(me->CanAttack.Value());  // attack started, waiting for its frame
    // The target changes after the attack has started and before its hit frame. The damage must
    // follow the new one.
    me->AttackTarget.SetValue(second);
    me->AttackFramePlayed.SetValue(true);
    // No frame has run since the flag was set, so the hit is dealt within SetValue itself.
    EXPECT_EQ(Health(*first), 5.0f);
    EXPECT_EQ(Health(*second), 4.0f);
    EXPECT_FALSE(me->AttackFramePlayed.Value());

    // Next attack: no target at its frame, so nothing is hit.
    ASSERT_TRUE(StepUntil([&] { return me->CanAttack.Value(); }, 90));
    // The two waits find the start of the second attack: first the cooldown must end, then the
    // loop must use it. Clearing the target earlier could keep the attack from starting at all.
    ASSERT_TRUE(StepUntil([&] { return !me->CanAttack.Value(); }, 5));
    me->AttackTarget.SetValue(Soldier::SoldierRef());
    me->AttackFramePlayed.SetValue(true);
    EXPECT_EQ(Health(*first), 5.0f);
    EXPECT_EQ(Health(*second), 4.0f);
    // The flag is cleared even when there was nobody to hit; left raised, it would not change at
    // the next hit frame.
    EXPECT_FALSE(me->AttackFramePlayed.Value());
}

TEST_F(Attacks, ShooterWithTheThrowParameterNeverSetsAttack) {
    Soldier* me = Spawn(
        {.kind = Kind::Shooter, .attackRadius = 6.0f, .projectile = &Arrow(), .useThrowParameter = true});
    Statue({.enemy = true, .position = {0, 0, 4}, .maxHealth = 100.0f});
    Step(2);
    StartBattle();
    // 90 frames are 1.5 s, and at least two throws must fall within them, so a repeated attack is
    // covered as well as the first.
    Step(90);
    const auto log = ParameterLog(*me);
    EXPECT_GE(Count(log, "throw=set"), 2);
    EXPECT_EQ(Count(log, "attack=set"), 0);
    EXPECT_EQ(Count(log, "attackIndex="), 0);
}

// Calls ComputeShooting directly and checks speed, unit length, elevation and heading. The
// expected ballistic speeds satisfy v² = 9.81 × distance: at 10 level, √98.1 = 9.9045; with 2 of
// height difference the distance is √104 = 10.198 and the speed 10.0021.
TEST_F(Attacks, ShootingAimsStraightOrOnTheBallisticArcs) {
    struct Case {
        const char* name;
        bool parabolic;
        bool high;
        glm::vec3 target;  // the enemy's root; its aim point is 1 above, as the muzzle is
        float speed;
        float elevation;
    };
    // The arcs follow tan = (r ± √(r² − x² − 2yr)) / x with r = v²/g. Level, the root is 0 and
    // both arcs are 45°. At y = −2, r is 10.198 and the root 6.693, giving 59.37° and 19.32°. At y
    // = 2 the value under the root is negative, so no arc reaches the target; the expected 45.56°
    // is atan(10.198 / 10), the root taken as 0.
    const Case cases[] = {
        {"straight", false, false, {3, 4, 0}, 20.0f, 53.1301f},
        {"level", true, true, {10, 0, 0}, 9.9045f, 45.0f},
        {"level low", true, false, {10, 0, 0}, 9.9045f, 45.0f},
        {"below high", true, true, {10, -2, 0}, 10.0021f, 59.37f},
        {"below low", true, false, {10, -2, 0}, 10.0021f, 19.32f},
        {"above", true, true, {10, 2, 0}, 10.0021f, 45.56f},
        {"above low", true, false, {10, 2, 0}, 10.0021f, 45.56f},
    };
    for (const Case& c : cases) {
        // A copy of the tree is edited, so the shipped template keeps its own arc choice for the
        // other tests.
        nlohmann::json tree = (c.parabolic ? Bomb() : Arrow()).Tree();
        for (auto& component : tree["components"])
            if (component["class"] == "Projectile") component["UseDirection1"] = c.high;
        eng::Template shot(c.name, c.name, c.name, std::make_shared<const nlohmann::json>(tree));
        // The cast relies on Kind::Shooter spawning a ProjectileShooter.
        auto* me = static_cast<ProjectileShooter*>(Spawn({.kind = Kind::Shooter, .projectile = &shot}));
        Soldier* enemy = Statue({.enemy = true, .position = c.target});
        enemy->_rigidbody->SetUseGravity(false);
        me->AttackTarget.SetValue(enemy);
        // No frame has run since the spawn, so the target is still exactly at c.target.
        const auto [direction, speed] = me->ComputeShooting();
        EXPECT_NEAR(speed, c.speed, 1e-3f) << c.name;
        EXPECT_NEAR(glm::length(direction), 1.0f, 1e-5f) << c.name;
        EXPECT_NEAR(ElevationDegrees(direction), c.elevation, 0.01f) << c.name;
        EXPECT_NEAR(std::atan2(direction.z, direction.x), 0.0f, 1e-5f) << c.name;  // towards the target
        // The shooter was given a pointer to `shot`, which ends with this pass of the loop. Both
        // soldiers are destroyed and a frame is run while it still exists.
        world().Destroy(&me->Object());
        world().Destroy(&enemy->Object());
        Step();
    }
}

TEST_F(Attacks, ProjectilesTakeTheirSidesItemColour) {
    for (bool enemy : {false, true}) {
        Soldier* me = Spawn({.enemy = enemy,
                             .kind = Kind::Shooter,
                             .attackRadius = 6.0f,
                             .projectile = &Arrow(),
                             .withAnimator = false});
        Soldier* foe = Statue({.enemy = !enemy, .position = {0, 0, 4}, .maxHealth = 100.0f});
        Step(2);
        // The battle goes on into the second pass, so it is started only in the first.
        if (!enemy) StartBattle();
        me->AttackTarget.SetValue(foe);
        Step();
        // The frame before this started the attack; raising the hit frame now fires the shot, and
        // the Step after it lets the new projectile be found.
        me->AttackFramePlayed.SetValue(true);
        Step();
        ASSERT_FALSE(Projectiles().empty());
        // The test clears nothing away after the first pass, so an earlier shot may still be in
        // the list; the last one is taken.
        Projectile* shot = Projectiles().back();
        EXPECT_EQ(shot->OwnerId, me->OwnerId());
        // Straight from the muzzle (1 up) at the aim point (1 up) at ProjectileSpeed.
        const glm::vec3 velocity = shot->Rigidbody->Velocity();
        EXPECT_NEAR(velocity.x, 0.0f, 1e-4f);
        EXPECT_NEAR(velocity.y, 0.0f, 1e-4f);
        EXPECT_NEAR(velocity.z, 20.0f, 1e-4f);
        EXPECT_NEAR(shot->GetTransform().Forward().z, 1.0f, 1e-4f);
        // The looks may hang below the root.
        auto* look = shot->Object().GetComponentInChildren<eng::render::Renderer>();
        ASSERT_NE(look, nullptr);
        // The colour goes by the shooter's side, so the same arrow template must give two
        // different colours over the two passes.
        EXPECT_EQ(look->GetColor(), enemy ? kEnemyItems : kAllyItems);
    }
}

// All three stand in one line at z 2, 4 and 5, and the shot is aimed at the farthest. Damage to
// Near shows that an arrow hurts the opponents it passes, not just its target.
TEST_F(Attacks, DirectHitDamagesEveryOpponentOnItsWayAndSparesItsSide) {
    Soldier* me = Spawn({.kind = Kind::Shooter,
                         .damage = 3.0f,
                         .attackRadius = 8.0f,
                         .projectile = &Arrow(),
                         .withAnimator = false});
    Soldier* own = Statue({.name = "Own", .position = {0, 0, 2}, .maxHealth = 10.0f});
    Soldier* near = Statue({.name = "Near", .enemy = true, .position = {0, 0, 4}, .maxHealth = 10.0f});
    Soldier* far = Statue({.name = "Far", .enemy = true, .position = {0, 0, 5}, .maxHealth = 10.0f});
    me->_rigidbody->SetIsKinematic(true);
    Step(2);
    StartBattle();
    me->AttackTarget.SetValue(far);
    Step();
    me->AttackFramePlayed.SetValue(true);
    // At speed 20 the arrow reaches z 5 in 0.25 s, so 60 frames also leave time for its removal.
    // It has to outlive its first hit by about 0.05 s to get from Near to Far.
    Step(60);
    EXPECT_EQ(Health(*own), 10.0f);
    EXPECT_EQ(Health(*near), 7.0f);
    EXPECT_EQ(Health(*far), 7.0f);
    EXPECT_TRUE(Projectiles().empty());  // gone DestroyAfterHitDelay after its first hit
}

TEST_F(Attacks, AreaBurstHurtsAndPushesOnlyOpponentsAndOnlySideways) {
    Soldier* me = Spawn({.kind = Kind::Shooter,
                         .damage = 4.0f,
                         .attackRadius = 12.0f,
                         .projectile = &Bomb(),
                         .withAnimator = false});
    me->_rigidbody->SetIsKinematic(true);
    // Spawned directly and not as a statue: a kinematic body would not take the push that is
    // measured below.
    Soldier* enemy = Spawn(
        {.name = "Target", .enemy = true, .position = {0, 0, 8}, .maxHealth = 10.0f, .moveSpeed = 0.0f});
    Soldier* own = Statue({.name = "Own", .position = {0, 0, 9.5f}, .maxHealth = 10.0f});
    // Also an opponent, so only its distance of 6 from the target can spare it.
    Soldier* away = Statue({.name = "Away", .enemy = true, .position = {6, 0, 8}, .maxHealth = 10.0f});
    Step(30);
    StartBattle();
    me->AttackTarget.SetValue(enemy);
    Step();
    me->AttackFramePlayed.SetValue(true);
    // Stops in the first frame that shows damage, so the velocity read below is still that of the
    // burst, before friction has slowed it much.
    ASSERT_TRUE(StepUntil([&] { return Health(*enemy) < 10.0f; }, 180));
    EXPECT_EQ(Health(*enemy), 6.0f);
    EXPECT_EQ(Health(*own), 10.0f);
    EXPECT_EQ(Health(*away), 10.0f);
    const glm::vec3 push = enemy->_rigidbody->Velocity();
    EXPECT_GT(glm::length(glm::vec2(push.x, push.z)), 0.5f);
    // The push must stay nearly flat; the small allowance covers what gravity and contact with the
    // ground add.
    EXPECT_LT(std::abs(push.y), 0.3f);
    // One burst plays its particle effect once, however many soldiers stand around.
    EXPECT_EQ(world().GetModule<eng::render::Effects>().ParticlePlays().size(), 1u);
}

TEST_F(Attacks, AProjectileThatTouchesNothingLivesItsMaxLifeTime) {
    // Made without a shooter and 30 above the ground, so there is nothing near it to hit.
    eng::SceneObject* copy = eng::Instantiate(world(), Arrow(), {0, 30, 0}, eng::kIdentityRotation);
    // The handle turns empty when the object is destroyed, which makes it usable as the end
    // condition; a plain pointer would dangle.
    eng::Handle<eng::SceneObject> shot(copy);
    copy->GetComponent<Projectile>()->Rigidbody->SetVelocity({5, 0, 0});
    Step();
    const double start = world().GetTime().Time();
    // 400 frames are about 6.7 s, well beyond the 3 s expected, so a late removal shows up as a
    // wrong time and not as a timeout.
    ASSERT_TRUE(StepUntil([&] { return !shot; }, 400));
    EXPECT_NEAR(world().GetTime().Time() - start, 3.0, 1.5 / 60.0);
}

// Nothing is set by hand here: the hero finds, reaches and kills the foe by itself. It walks some
// 6.6 units at speed 3, about 2.2 s, and needs three hits of 4 against 10 health, so 600 frames
// leave ample time.
TEST_F(Attacks, MeleeDuelWalksToTheOpponentAndKillsIt) {
    Soldier* hero = Spawn({.name = "Hero",
                           .kind = Kind::Melee,
                           .maxHealth = 20.0f,
                           .damage = 4.0f,
                           .attackCooldown = 0.8f,
                           .moveSpeed = 3.0f,
                           .attackRadius = 1.4f,
                           .moveUntilDistance = 1.0f});
    Soldier* foe = Spawn({.name = "Foe",
                          .enemy = true,
                          .position = {0, 0, 8},
                          .kind = Kind::Melee,
                          .maxHealth = 10.0f,
                          .damage = 1.0f,
                          .attackCooldown = 1.0f,
                          .moveSpeed = 0.0f,
                          .attackRadius = 1.4f,
                          .moneyWorth = 6});
    // Death and removal are separate moments: IsDead is read through the pointer first, and the
    // handle then tells when the object itself has gone.
    eng::Handle<eng::SceneObject> foeObject(&foe->Object());
    Step(30);
    StartBattle();
    ASSERT_TRUE(StepUntil([&] { return foe->IsDead(); }, 600));
    EXPECT_FALSE(hero->IsDead());
    EXPECT_LT(Health(*hero), 20.0f);  // the foe fought back once the hero was in range
    // The foe stands at 8 and cannot walk, so passing 5.5 proves that the hero came to it.
    EXPECT_GT(hero->GetTransform().Position().z, 5.5f);
    // Exactly the foe's moneyWorth, so the kill is paid once.
    EXPECT_EQ(money->CurrentMoney(), 6);
    EXPECT_TRUE(StepUntil([&] { return !foeObject; }, 300));
    // With the only opponent gone, the hero must not keep it as a move target.
    EXPECT_FALSE(hero->MoveTarget.Value());
}

// The whole path of a bomb: target search, animation, arc and burst. The foe at 8 is inside both
// the attack radius and the stopping distance of 9, so the gunner has no reason to walk although
// it could.
TEST_F(Attacks, BallisticShotHitsATargetAtDistance) {
    Soldier* gunner = Spawn({.name = "Gunner",
                             .kind = Kind::Shooter,
                             .damage = 5.0f,
                             .attackCooldown = 2.0f,
                             .moveSpeed = 2.0f,
                             .attackRadius = 9.0f,
                             .moveUntilDistance = 9.0f,
                             .projectile = &Bomb()});
    Soldier* foe =
        Spawn({.name = "Foe", .enemy = true, .position = {0, 0, 8}, .maxHealth = 12.0f, .moveSpeed = 0.0f});
    Step(30);
    StartBattle();
    ASSERT_TRUE(StepUntil([&] { return Health(*foe) < 12.0f; }, 300));
    // One hit of 5 from 12; a burst that counted twice would leave 2.
    EXPECT_EQ(Health(*foe), 7.0f);
    EXPECT_NEAR(gunner->GetTransform().Position().z, 0.0f, 0.05f);  // it shot from where it stood
}

TEST_F(Attacks, TheShippedSoldiersRangeSpheresMeetOnlyTheOtherSidesFinders) {
    // Keeps each changed template alive past the pass that built it, as Instantiate is handed only
    // a reference.
    std::vector<std::shared_ptr<eng::Template>> kept;
    for (const char* name : {"SoldierMelee", "SoldierArcher", "SoldierBomber"})
        for (bool enemy : {false, true}) {
            SCOPED_TRACE(std::string(name) + (enemy ? " (enemy)" : " (player)"));
            const eng::Template* authored = eng::assets::LoadTemplate(name);
            ASSERT_NE(authored, nullptr);
            nlohmann::json tree = authored->Tree();
            // Relies on the soldier being the third component of the shipped templates. If that
            // order changed, the isEnemy check below would fail in the enemy pass.
            tree["components"][2]["isEnemy"] = enemy;
            kept.push_back(
                std::make_shared<eng::Template>(name, name, name, std::make_shared<const nlohmann::json>(tree)));
            eng::SceneObject* copy = eng::Instantiate(world(), *kept.back(), {0, 0, 0}, eng::kIdentityRotation);
            ASSERT_NE(copy, nullptr);
            Soldier* soldier = copy->GetComponent<Soldier>();
            ASSERT_NE(soldier, nullptr);
            ASSERT_EQ(soldier->isEnemy, enemy);
            ASSERT_NE(soldier->attackCollider.Get(), nullptr);
            // The layer must follow the side set in the tree, since the same template serves both
            // sides.
            EXPECT_EQ(soldier->attackCollider->Object().Layer(), AttackRangeLayerOf(enemy));
            EXPECT_TRUE(soldier->attackCollider->IsTrigger());
            const auto finders = copy->GetComponentsInChildren<SoldierFinder>(true);
            ASSERT_FALSE(finders.empty());
            for (SoldierFinder* finder : finders) EXPECT_EQ(finder->Object().Layer(), FinderLayerOf(enemy));
            world().Destroy(copy);
        }
    auto& physics = eng::physics::PhysicsWorld::Of(world());
    // Goes through all 32 layers for each side: an attack range must ignore every layer except the
    // other side's finders. A player's range, for example, may meet only FinderLayerOf(true).
    for (bool enemy : {false, true})
        for (int layer = 0; layer < 32; ++layer)
            EXPECT_EQ(physics.GetIgnoreLayerCollision(AttackRangeLayerOf(enemy), layer), layer != FinderLayerOf(!enemy))
                << enemy << " " << layer;
}

// Three allies meet two enemies, built from the shipped templates with only the side changed.
// Which side wins is left open; the fight just has to come to an end.
TEST_F(Attacks, AuthoredSoldiersFightToTheEnd) {
    struct Entry {
        const char* name;
        bool enemy;
        glm::vec3 position;
    };
    std::vector<std::shared_ptr<eng::Template>> kept;
    std::vector<eng::Handle<Soldier>> enemies, allies;
    for (const Entry& e :
         {Entry{"SoldierMelee", false, {-1, 0, 0}}, Entry{"SoldierArcher", false, {1, 0, -2}},
          Entry{"SoldierBomber", false, {-2, 0, -3}}, Entry{"SoldierMelee", true, {0, 0, 9}},
          Entry{"SoldierArcher", true, {2, 0, 11}}}) {
        const eng::Template* authored = eng::assets::LoadTemplate(e.name);
        ASSERT_NE(authored, nullptr) << e.name;
        nlohmann::json tree = authored->Tree();
        tree["components"][2]["isEnemy"] = e.enemy;
        kept.push_back(std::make_shared<eng::Template>(e.name, e.name, e.name,
                                                       std::make_shared<const nlohmann::json>(tree)));
        eng::SceneObject* copy = eng::Instantiate(world(), *kept.back(), e.position, eng::kIdentityRotation);
        ASSERT_NE(copy, nullptr) << e.name;
        Soldier* soldier = copy->GetComponent<Soldier>();
        ASSERT_NE(soldier, nullptr);
        ASSERT_NE(soldier->Id(), nullptr);
        // "Soldier" has 7 letters, so "SoldierMelee" must carry the id "Melee".
        EXPECT_EQ(soldier->Id()->Value(), std::string(e.name).substr(7)) << e.name;
        (e.enemy ? enemies : allies).emplace_back(soldier);
    }
    Step(30);
    StartBattle();
    // A dead soldier's object is removed after a while, so an empty handle counts as fallen too;
    // it is tested first because IsDead needs a live object.
    auto fallen = [](const eng::Handle<Soldier>& s) { return !s || s->IsDead(); };
    // 60 × 60 frames give the fight one minute of game time.
    const bool decided = StepUntil(
        [&] {
            return std::all_of(enemies.begin(), enemies.end(), fallen) ||
                   std::all_of(allies.begin(), allies.end(), fallen);
        },
        60 * 60);
    EXPECT_TRUE(decided);
    EXPECT_GT(money->CurrentMoney(), 0);  // at least one enemy fell and paid
}

}  // namespace
}  // namespace game::test

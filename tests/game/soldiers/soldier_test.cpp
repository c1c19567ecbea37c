/*
 * Follows single soldiers through creation, damage, movement locks, death and victory on the
 * Battlefield fixture. Most tests spawn a soldier, step once so that it starts, begin the battle,
 * then cause one event and compare state with the frame clock. Timed behaviour is checked on both
 * sides of its expected moment. The last test leaves the battlefield aside and checks how soldier
 * setups load.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/anim/animator.h"
#include "engine/assets/asset_database.h"
#include "engine/core/app_context.h"
#include "engine/core/math.h"
#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/effects.h"
#include "engine/render/renderer.h"
#include "game/config/constants.h"
#include "game/config/repositories.h"
#include "game/soldiers/color_applier.h"
#include "game/soldiers/soldier_finder.h"
#include "tests/game/soldiers/battlefield.h"
#include "tests/support/temp_dir.h"
#include "toolbox/config/service_locator.h"

namespace game::test {
namespace {

using eng::rx::Unit;

class SoldierUnit : public Battlefield {
  protected:
    int Count(const std::vector<std::string>& log, const std::string& entry) {
        return static_cast<int>(std::count(log.begin(), log.end(), entry));
    }
    // Matches the start of an entry, so a parameter can be found without its full value. The
    // equals sign in "death=set" keeps "deathIndex" from matching.
    bool Has(const std::vector<std::string>& log, const std::string& prefix) {
        return std::any_of(log.begin(), log.end(),
                           [&](const std::string& e) { return e.rfind(prefix, 0) == 0; });
    }
};

// Everything is checked without a step, so side, multiplier and colours have to be in place as
// soon as the soldier is built.
TEST_F(SoldierUnit, CreationSetsSideMultiplierAndColours) {
    struct Case {
        bool enemy;
        std::uint32_t owner;
        eng::Color soldierColor, itemColor;
    };
    for (const Case c :
         {Case{true, 1u, kEnemySoldier, kEnemyItems}, Case{false, 2u, kAllySoldier, kAllyItems}}) {
        Soldier* s = Spawn({.enemy = c.enemy, .attackCooldown = 2.0f});
        EXPECT_EQ(s->OwnerId(), c.owner);
        // The multiplier is one over the cooldown: 1 / 2.0 = 0.5.
        EXPECT_EQ(AnimatorOf(*s).GetFloat("AttackMultiplier"), 0.5f);
        auto* colors = s->Object().GetComponent<ColorApplier>();
        EXPECT_EQ(colors->soldierRenderer->GetColor(), c.soldierColor);
        EXPECT_EQ(colors->itemRenderers[0]->GetColor(), c.itemColor);
        // Own copies: the shared material stays as authored.
        EXPECT_TRUE(colors->soldierRenderer->HasOwnMaterial());
    }
}

TEST_F(SoldierUnit, ColoursWithoutAColorSetupFailNamingTheComponentAndItsObject) {
    auto repository = toolbox::ServiceLocator::GetService<ColorRepository>();
    // The repository is a shared service, so its setup is kept here and put back at the end of the
    // test.
    const auto kept = repository->Setup;
    repository->Setup = nullptr;
    auto* applier = Create("Painted")->AddComponent<ColorApplier>();
    try {
        applier->ApplyColors(true);
        // Without this, a call that threw nothing would pass unnoticed.
        ADD_FAILURE() << "colours were applied without a ColorSetup";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "ColorApplier on 'Painted': the ColorRepository has no ColorSetup");
    }
    repository->Setup = kept;
}

// Health starts at 3. A hit of 0 leaves it there, and a hit of 5 takes it to -2 with one death and
// one payment of 7. Health is not clamped at zero.
TEST_F(SoldierUnit, DamageKillsOnceAndPaysOnce) {
    Soldier* s = Spawn({.enemy = true, .position = {10, 0, 0}, .maxHealth = 3.0f, .moneyWorth = 7});
    // Health exists only once the soldier has started, so this comes before the subscription to
    // it.
    Step();
    std::vector<float> health;
    int hits = 0, deaths = 0;
    auto h = s->CurrentHealth()->Subscribe([&](const float& v) { health.push_back(v); });
    auto hit = s->OnHit().Subscribe([&](const Unit&) { ++hits; });
    auto death = s->OnDeath().Subscribe([&](const Unit&) { ++deaths; });
    StartBattle();

    s->TakeDamage(0.0f);  // a hit, no new health
    EXPECT_EQ(hits, 1);
    // The single entry is the value delivered on subscribing; an unchanged health is not reported
    // again.
    EXPECT_EQ(health, std::vector<float>{3.0f});
    s->TakeDamage(5.0f);
    EXPECT_EQ(Health(*s), -2.0f);
    EXPECT_EQ(hits, 2);
    EXPECT_EQ(deaths, 1);
    EXPECT_EQ(money->CurrentMoney(), 7);
    // The -10 matters most: on a living soldier it would heal, and here it would bring -2 up to 8.
    for (float amount : {1.0f, 0.0f, -10.0f}) s->TakeDamage(amount);  // dead: nothing at all
    EXPECT_EQ(Health(*s), -2.0f);
    EXPECT_EQ(hits, 2);
    EXPECT_EQ(money->CurrentMoney(), 7);

    int late = 0;
    auto after = s->OnDeath().Subscribe([&](const Unit&) { ++late; });
    EXPECT_EQ(late, 1);  // read after death: at once
    // The callbacks write to locals of this test, so they are ended before those go.
    for (auto* d : {h.get(), hit.get(), death.get(), after.get()}) d->Dispose();
}

// Subscribes before there is any health to watch. The subscription must survive the start and then
// report the real death.
TEST_F(SoldierUnit, OnDeathReadBeforeStartWaitsForHealth) {
    Soldier* s = Spawn({.enemy = true, .maxHealth = 1.0f});
    int deaths = 0;
    auto death = s->OnDeath().Subscribe([&](const Unit&) { ++deaths; });
    Step();
    // Health being filled in at the start must not be taken for a death.
    EXPECT_EQ(deaths, 0);
    s->TakeDamage(1.0f);
    EXPECT_EQ(deaths, 1);
    death->Dispose();
}

TEST_F(SoldierUnit, AttackPhaseSwitchesCollidersAndAllowsAttackAtOnce) {
    Soldier* s = Spawn({.attackRadius = 2.5f});
    Step();
    EXPECT_FALSE(s->CanAttack.Value());
    SetPhase(Phase::Attack);
    // No step since the phase change: the switch happens inside SetPhase.
    EXPECT_TRUE(s->CanAttack.Value());
    EXPECT_FALSE(s->drawCollider->Enabled());
    EXPECT_TRUE(s->attackCollider->Enabled());
    EXPECT_EQ(s->attackCollider->Radius(), 2.5f);

    // A soldier that starts during the attack phase begins at once.
    Soldier* late = Spawn({.enemy = true, .position = {20, 0, 0}});
    // Spawned but not yet started, so the running attack phase has not reached it. The next step
    // starts it and it catches up.
    EXPECT_FALSE(late->CanAttack.Value());
    Step();
    EXPECT_TRUE(late->CanAttack.Value());
    EXPECT_TRUE(late->attackCollider->Enabled());
}

// The second lock comes 1 s into the first and asks for 2 s more. Movement still returns at 2 s,
// when the first lock ends, and not at 3 s.
TEST_F(SoldierUnit, OverlappingMoveLocksEndAtTheFirstRelease) {
    // The cast is valid because Kind::Probe builds a LockProbe.
    auto* s = static_cast<LockProbe*>(Spawn({.kind = Kind::Probe}));
    Step();
    std::vector<std::pair<double, bool>> canMove;
    auto sub =
        s->CanMove.Subscribe([&](const bool& v) { canMove.emplace_back(world().GetTime().Time(), v); });
    s->LockMoving(2.0f);
    EXPECT_TRUE(s->MoveAnimationLocked.Value());
    Step(60, 1.0f / 60.0f);
    s->LockMoving(2.0f);
    // 60 + 61 = 121 frames, about 2.02 s after the first lock.
    Step(61, 1.0f / 60.0f);  // just past 2 s after the first call
    EXPECT_TRUE(s->CanMove.Value());
    EXPECT_FALSE(s->MoveAnimationLocked.Value());
    ASSERT_EQ(canMove.size(),
              3u);  // true, false, true at the first release; the second lock and release say nothing
    // A release can only be seen on a frame, so it may be up to one frame late.
    EXPECT_NEAR(canMove[2].first - canMove[1].first, 2.0, 1.0 / 60.0 + 1e-6);
    // Runs to about 4 s, past the end of the second lock at 3 s, which must change nothing and
    // report nothing.
    Step(120);
    EXPECT_EQ(canMove.size(), 3u);
    EXPECT_TRUE(s->CanMove.Value());
    sub->Dispose();
}

// Colliders, movement, shadow, pay and popup are settled in the frame of death. The body then lies
// still, sinks, and is destroyed about 4.5 s after dying.
TEST_F(SoldierUnit, DeathTimelineOfAnEnemy) {
    Soldier* s = Spawn({.enemy = true, .position = {3, 0, 0}, .maxHealth = 1.0f, .moneyWorth = 4});
    Step(30);  // settle on the ground
    StartBattle();
    const double died = world().GetTime().Time();
    s->TakeDamage(2.0f);
    // A handle turns empty when its object is destroyed, which the wait at the end relies on. The
    // plain soldier pointer must not be used after that.
    eng::Handle<eng::SceneObject> object(&s->Object());

    for (auto* c : object->GetComponentsInChildren<eng::physics::Collider>(true)) EXPECT_FALSE(c->Enabled());
    EXPECT_TRUE(s->_rigidbody->IsKinematic());
    EXPECT_FALSE(s->CanAttack.Value());
    EXPECT_FALSE(s->Enabled());
    EXPECT_FALSE(s->shadowCaster->ActiveSelf());
    const int index = AnimatorOf(*s).GetInteger("deathIndex");
    // The index is chosen by the game, so only its range of 0 to 4 can be checked.
    EXPECT_GE(index, 0);
    EXPECT_LT(index, 5);
    EXPECT_TRUE(Has(ParameterLog(*s), "death=set"));
    EXPECT_EQ(money->CurrentMoney(), 4);
    const auto& popups = world().GetModule<eng::render::Popups>().Shown();
    ASSERT_EQ(popups.size(), 1u);
    EXPECT_EQ(popups.back().text, "4");
    const glm::vec3 at = object->GetTransform().Position();
    // The popup starts 2 above the spot where the soldier died.
    EXPECT_EQ(popups.back().origin, at + glm::vec3(0, 2, 0));

    // At 2.4 s the body has not moved down. By 3.5 s it is below its old height but not yet 2
    // under the ground.
    StepUntil([&] { return world().GetTime().Time() - died >= 2.4; });
    EXPECT_EQ(object->GetTransform().Position().y, at.y);
    StepUntil([&] { return world().GetTime().Time() - died >= 3.5; });
    EXPECT_LT(object->GetTransform().Position().y, at.y);
    EXPECT_GT(object->GetTransform().Position().y, -2.0f);
    ASSERT_TRUE(StepUntil([&] { return !object; }));
    // Two frames of slack, as both the removal and the check fall on whole frames.
    EXPECT_NEAR(world().GetTime().Time() - died, 4.5, 2.0 / 60.0);
}

// The soldier carries a worth of 9, so a wrong payment would show against the starting 0.
TEST_F(SoldierUnit, APlayersSoldierDiesWithoutPay) {
    Soldier* s = Spawn({.maxHealth = 1.0f, .moneyWorth = 9});
    Step();
    StartBattle();
    s->TakeDamage(1.0f);
    EXPECT_TRUE(s->IsDead());
    EXPECT_EQ(money->CurrentMoney(), 0);
    EXPECT_TRUE(world().GetModule<eng::render::Popups>().Shown().empty());
}

TEST_F(SoldierUnit, VictoryStandsTheLivingUprightAndLeavesTheDead) {
    Soldier* alive = Spawn({.name = "Alive", .position = {-5, 0, 0}});
    Soldier* dead = Spawn({.name = "Dead", .position = {5, 0, 0}, .maxHealth = 1.0f});
    Step();
    StartBattle();
    dead->TakeDamage(1.0f);
    // Pitch and roll are there to be removed, and the yaw of 70 to be kept.
    const glm::quat tilted = eng::FromEuler({20.0f, 70.0f, -10.0f});
    for (Soldier* s : {alive, dead}) {
        // Kinematic bodies keep the given tilt; physics would otherwise move them before the phase
        // ends.
        s->_rigidbody->SetIsKinematic(true);
        s->GetTransform().SetRotation(tilted);
    }
    Step(1);
    SetPhase(Phase::AttackEnded);
    EXPECT_EQ(alive->GetTransform().Rotation(), tilted);  // one frame later, not at once
    Step(1);
    const glm::vec3 euler = eng::ToEuler(alive->GetTransform().Rotation());
    EXPECT_NEAR(euler.x, 0.0f, 1e-3f);
    EXPECT_NEAR(euler.z, 0.0f, 1e-3f);
    EXPECT_NEAR(euler.y, eng::YawDegrees(tilted), 1e-3f);
    EXPECT_TRUE(Has(ParameterLog(*alive), "victory=set"));
    const int index = AnimatorOf(*alive).GetInteger("victoryIndex");
    // One of two victory poses is picked, so either index is right.
    EXPECT_TRUE(index == 0 || index == 1);
    // The dead soldier has the same tilt, so any change here would mean the victory had reached
    // it.
    EXPECT_EQ(dead->GetTransform().Rotation(), tilted);
    EXPECT_FALSE(Has(ParameterLog(*dead), "victory=set"));
}

TEST_F(SoldierUnit, AVictorThatFacedATargetAtAnotherHeightStaysUpright) {
    // Dynamic bodies, as the shipped soldiers have: the facing of the frame
    // of the victory must not come back at the next physics step.
    Soldier* alive = Spawn({.name = "Alive", .position = {0, 0, 0}, .moveSpeed = 0.0f});
    // The target is 3 higher and about 4.1 away on the ground, a slope of some 36 degrees, so the
    // check at -20 has room to spare. With no speed on either side the distance holds.
    Soldier* high = Spawn({.name = "High", .enemy = true, .position = {1, 3, 4}, .maxHealth = 1.0f, .moveSpeed = 0.0f});
    // Kinematic, or it would fall to the ground and the climb in the view would be lost.
    high->_rigidbody->SetIsKinematic(true);
    Step();
    StartBattle();
    Step(3);
    ASSERT_LT(eng::ToEuler(alive->GetTransform().Rotation()).x, -20.0f);  // looking up at it
    const float heading = eng::YawDegrees(alive->GetTransform().Rotation());
    // The arena ends the battle inside the last enemy's death.
    high->TakeDamage(1.0f);
    // Set with no step after the kill, so death and victory fall in the same frame.
    SetPhase(Phase::AttackEnded);
    Step();
    ASSERT_TRUE(Has(ParameterLog(*alive), "victory=set"));
    // Checks every frame for two thirds of a second, so a tilt brought back by a later physics
    // step is caught even if it lasts one frame.
    for (int frame = 0; frame < 40; ++frame) {
        SCOPED_TRACE(frame);
        const glm::vec3 euler = eng::ToEuler(alive->GetTransform().Rotation());
        EXPECT_NEAR(euler.x, 0.0f, 1e-3f);
        EXPECT_NEAR(euler.z, 0.0f, 1e-3f);
        EXPECT_NEAR(euler.y, heading, 1e-3f);
        Step();
    }
    // The body took the upright stand at its steps and keeps it.
    const glm::vec3 body = eng::ToEuler(alive->_rigidbody->Rotation());
    // The body keeps a rotation of its own, so the transform being upright does not prove this.
    EXPECT_NEAR(body.x, 0.0f, 1e-3f);
    EXPECT_NEAR(body.z, 0.0f, 1e-3f);
}

// The flash lasts 0.3 s from the first hit. A second hit at 0.2 s must not stretch it to 0.5 s.
TEST_F(SoldierUnit, HitFlashHoldsFromTheFirstHitForItsDuration) {
    Soldier* s = Spawn({.enemy = true, .position = {10, 0, 0}});
    Step();
    StartBattle();
    // The object that carries HitFlash, with 3 as the layer to return to.
    eng::SceneObject& model = AnimatorOf(*s).Object();
    const double start = world().GetTime().Time();
    s->TakeDamage(1.0f);
    EXPECT_EQ(model.Layer(), Layers::HitFlash);
    EXPECT_NE(s->Object().Layer(), Layers::HitFlash);  // only the flash object
    // The small margin keeps rounding in the summed frame times from costing an extra frame.
    StepUntil([&] { return world().GetTime().Time() - start >= 0.2 - 1e-6; });
    s->TakeDamage(1.0f);
    StepUntil([&] { return world().GetTime().Time() - start >= 0.28; });
    EXPECT_EQ(model.Layer(), Layers::HitFlash);
    StepUntil([&] { return world().GetTime().Time() - start >= 0.3 + 1e-6; });
    EXPECT_EQ(model.Layer(), 3);
    // Half a second more, past the 0.5 s at which a timer begun by the second hit would end.
    Step(30);
    EXPECT_EQ(model.Layer(), 3);
}

}  // namespace
}  // namespace game::test

namespace game::test {
namespace {

TEST_F(SoldierUnit, SetupsRefuseACooldownThatIsNotAboveZero) {
    // The attack multiplier is one over the cooldown, so zero has no usable result. These loads
    // come first, because the assets root is pointed elsewhere further down.
    for (SoldierSetup* setup : eng::assets::LoadAll<SoldierSetup>("Soldiers"))
        EXPECT_GT(setup->AttackCooldown, 0.0f);
    // Without the count, an empty result would let the loop above pass with nothing checked.
    EXPECT_EQ(eng::assets::LoadAll<SoldierSetup>("Soldiers").size(), 3u);

    const eng::test::TempDir dir("soldier-setup-test");
    const std::filesystem::path& root = dir.Path();
    std::filesystem::create_directories(root / "resources");
    eng::AppContext::Get().SetAssetsRoot(root.string());
    // Zero is the boundary itself and -1 lies beyond it; both must be refused.
    for (const char* cooldown : {"0", "-1"}) {
        // The stream is a temporary, so the file is closed at the end of this statement, before
        // the load reads it. The second pass overwrites the first file.
        std::ofstream(root / "resources" / "Broken.json")
            << R"({"class": "SoldierSetup", "MaxHealth": 3, "AttackCooldown": )" << cooldown << "}";
        auto loaded = eng::assets::TryLoad<SoldierSetup>("Broken");
        ASSERT_FALSE(loaded.Ok()) << cooldown;
        // The error has to name the field, so that whoever wrote the setup can find the bad value.
        EXPECT_NE(loaded.Error().Text().find("AttackCooldown"), std::string::npos) << loaded.Error().Text();
    }
}

}  // namespace
}  // namespace game::test

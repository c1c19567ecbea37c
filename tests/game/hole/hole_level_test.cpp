/*
 * Drives the hole's levelling through the event bus and checks what it changes: hole size, cap
 * scale, pull radius, item collider height, camera offset, popup text, particles and the progress
 * bar. SetUp prepares curves, upgrade setups, material and camera; NewHole builds the objects, and
 * MakeLevel adds the level component, fills it and steps once so that it starts. Tests then
 * swallow experience or apply an upgrade. Size, radius, collider and text react within the call,
 * while the bar and the camera zoom need further frames.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/assets/asset_database.h"
#include "engine/assets/template.h"
#include "engine/core/world.h"
#include "engine/render/camera.h"
#include "engine/render/effects.h"
#include "engine/render/material.h"
#include "game/hole/gravity_source.h"
#include "game/hole/hole_level.h"
#include "game/hole/hole_manager.h"
#include "tests/game/items/items_world.h"
#include "toolbox/upgrades/upgrade_setup.h"

namespace game {
namespace {

// The property names the attribute that applying the setup raises. The caller must keep the
// returned pointer, since the level is given only a raw one.
std::shared_ptr<toolbox::UpgradeSetup> MakeSetup(const char* name, const char* property) {
    auto setup = eng::assets::CreateBlank<toolbox::UpgradeSetup>(name);
    test::LoadFields(*setup, {{"property", property}});
    return setup;
}

void ExpectNear(glm::vec3 a, glm::vec3 b, float tolerance = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
}

// Runs straight from 0 to 1, so a range of 10 to 110 evaluated at 0.25 gives 35, which keeps the
// expected values easy to work out.
const nlohmann::json kLinear = {{0, 0, 1, 1}, {1, 1, 1, 1}};

class HoleLevelTest : public test::ItemsWorld {
  protected:
    void SetUp() override {
        ItemsWorld::SetUp();
        test::LoadFields(curves->HoleSize, {{"min", 0}, {"max", 2}, {"curve", kLinear}});
        sizeSetup = MakeSetup("HoleSize", "HoleSizeLevel");
        speedSetup = MakeSetup("HoleSpeed", "HoleSpeedLevel");
        timeSetup = MakeSetup("CollectTime", "CollectPhaseTimeLevel");
        // Raises the same property as speedSetup but is not handed to the level in MakeLevel, so
        // it stands for an upgrade that matches none of the level's three setups.
        otherSetup = MakeSetup("Other", "HoleSpeedLevel");
        material = eng::assets::CreateBlank<eng::render::Material>("LevelProgress");
        // A leftover value that is neither empty nor full, so the start has to bring the bar down
        // visibly.
        material->SetFloat("_Progress", 0.7f);

        camera = Create("FollowCamera")->AddComponent<eng::render::FollowCamera>();
        camera->offset = {0.0f, 10.0f, -10.0f};
        NewHole();
    }
    // Separate from SetUp because one test replaces the hole halfway. It overwrites the fixture's
    // pointers, so the old hole must be destroyed first or two levels would answer the same
    // events.
    void NewHole() {
        hole = Create("Hole");
        hole->GetTransform().SetPosition({2.0f, 0.0f, 3.0f});
        manager = hole->AddComponent<HoleManager>();
        gravity = hole->AddComponent<GravitySource>();
        gravity->capsuleRadius = 5.0f;  // authored; the level sets its own at start
        cap = Create("Cap", hole);
        eng::SceneObject* colliderObject = Create("ItemCollider", hole);
        colliderObject->GetTransform().SetLocalPosition({0.0f, -1.0f, 0.0f});
        itemCollider = colliderObject->AddComponent<eng::physics::BoxCollider>();
        itemCollider->SetIsTrigger(true);
        eng::SceneObject* particleObject = Create("Particle");
        // Kept inactive while the effect is added, so that playOnCreate is already false when the
        // effect wakes and only the level's own plays are counted.
        particleObject->SetActive(false);
        particle = particleObject->AddComponent<eng::render::ParticleEffect>();
        particle->playOnCreate = false;
        particleObject->SetActive(true);
    }
    // The threshold of level L is first + span * L / maxLevel (truncated).
    void MakeLevel(float first, float span, int maxLevel, float sizeLevel = 0.0f) {
        // The size level and the fields below must be set before the Step at the end, because the
        // level reads them when it starts.
        attributes->SetHoleSizeLevel(sizeLevel);
        level = hole->AddComponent<HoleLevel>();
        test::LoadFields(level->expRequirement, {{"min", first}, {"max", first + span}, {"curve", kLinear}});
        level->maxLevel = maxLevel;
        level->initialHoleSize = 1.0f;
        level->holeSizeGain = 0.5f;
        level->holeSizeIncreasedParticle = particle;
        level->initialGravityRadius = 2.0f;
        level->zoomOutOnUpgrade = {0.0f, 4.0f, -2.0f};
        level->itemCollider = itemCollider;
        level->pushDownColliderOnYAxisEachUpgrade = -0.25f;
        level->holeCap = cap;
        level->levelProgressMaterial = material.get();
        level->levelUpFloatingText = eng::assets::LoadTemplate("HoleLevelUpText");
        level->floatingTextYOffset = 2.0f;
        level->followCamera = camera;
        level->holeSizeUpgradeSetup = sizeSetup.get();
        level->holeSpeedUpgradeSetup = speedSetup.get();
        level->collectTimeUpgradeSetup = timeSetup.get();
        // With first 10, span 100 and maxLevel 4 the thresholds are 10, 35, 60 and 85.
        Step();  // starts
    }
    // The event carries no item, only its worth, so levelling is tested without physics or a real
    // item.
    void Swallow(int exp) { bus->Raise(ItemSwallowedEvent(nullptr, exp)); }
    std::vector<std::string> Texts() {
        std::vector<std::string> texts;
        for (const auto& popup : world().GetModule<eng::render::Popups>().Shown())
            texts.push_back(popup.text);
        return texts;
    }
    std::size_t Particles() { return world().GetModule<eng::render::Effects>().ParticlePlays().TotalCount(); }
    float Progress() { return material->GetFloat("_Progress"); }
    float ColliderHeight() { return itemCollider->GetTransform().Position().y; }

    std::shared_ptr<toolbox::UpgradeSetup> sizeSetup, speedSetup, timeSetup, otherSetup;
    std::shared_ptr<eng::render::Material> material;
    eng::SceneObject* hole = nullptr;
    eng::SceneObject* cap = nullptr;
    HoleManager* manager = nullptr;
    GravitySource* gravity = nullptr;
    eng::physics::BoxCollider* itemCollider = nullptr;
    eng::render::ParticleEffect* particle = nullptr;
    eng::render::FollowCamera* camera = nullptr;
    HoleLevel* level = nullptr;
};

TEST_F(HoleLevelTest, StartsSizedByTheUpgradeLevelWithTheFirstThreshold) {
    MakeLevel(10, 100, 4, 0.3f);
    // The curve runs from 0 to 2, so level 0.3 adds 0.6 and the hole starts at 1.6; the radius
    // likewise starts at 2.6.
    const float s = 1.0f + curves->HoleSize.Evaluate(0.3f);
    EXPECT_EQ(manager->HoleSize(), s);
    EXPECT_EQ(cap->GetTransform().LocalScale(), glm::vec3(s));
    // Zoomed by the normalised level, a fraction of one upgrade's zoom.
    EXPECT_EQ(camera->offset, glm::vec3(0.0f, 10.0f, -10.0f) + glm::vec3(0.0f, 4.0f, -2.0f) * 0.3f);
    EXPECT_EQ(level->CurrentLevel(), 0);
    EXPECT_EQ(level->ExpRequiredForLevelUp(), 10);
    EXPECT_EQ(level->LastCollectedExpForLevelUp(), 0);
    // The pull radius follows the size level like the hole; the item collider keeps its height.
    EXPECT_EQ(gravity->capsuleRadius, 2.0f + curves->HoleSize.Evaluate(0.3f));
    EXPECT_EQ(ColliderHeight(), -1.0f);
    // Whatever the shared material held is tweened to 0.
    Step(30);
    EXPECT_EQ(Progress(), 0.0f);
}

TEST_F(HoleLevelTest, EachChangeReachingTheThresholdRaisesOneLevelAndGrowsTheHole) {
    MakeLevel(10, 100, 4);
    Swallow(9);
    EXPECT_EQ(level->CurrentLevel(), 0);
    Swallow(1);  // exactly at the threshold
    EXPECT_EQ(level->CurrentLevel(), 1);
    EXPECT_EQ(level->LastCollectedExpForLevelUp(), 10);
    EXPECT_EQ(level->ExpRequiredForLevelUp(), 35);
    // One level adds holeSizeGain to both the size (1 to 1.5) and the pull radius (2 to 2.5), and
    // lowers the collider by 0.25.
    EXPECT_EQ(manager->HoleSize(), 1.5f);
    EXPECT_EQ(cap->GetTransform().LocalScale(), glm::vec3(1.5f));
    EXPECT_EQ(gravity->capsuleRadius, 2.5f);
    EXPECT_EQ(ColliderHeight(), -1.25f);
    EXPECT_EQ(Texts(), std::vector<std::string>{"Size Up!"});
    // The hole's position raised by the text offset of 2.
    EXPECT_EQ(world().GetModule<eng::render::Popups>().Shown().back().origin, glm::vec3(2.0f, 2.0f, 3.0f));
    EXPECT_EQ(Particles(), 1u);

    // Worth two levels: one level now, the next with the next item.
    Swallow(level->ExpRequiredForLevelUp() + 30 - level->Experience());
    // The experience is now 10 + 55 = 65, past both 35 and 60, yet a single change raises a single
    // level.
    EXPECT_EQ(level->CurrentLevel(), 2);
    Swallow(0);
    EXPECT_EQ(level->CurrentLevel(), 2);  // no change of experience
    // 66 is still past the threshold of 60, so the smallest change is enough to collect the level
    // that was owed.
    Swallow(1);
    EXPECT_EQ(level->CurrentLevel(), 3);
    // Three levels: 1 + 3 * 0.5 = 2.5 for the size, 2 + 1.5 = 3.5 for the radius and -1 - 0.75 =
    // -1.75 for the collider.
    EXPECT_EQ(manager->HoleSize(), 2.5f);
    EXPECT_EQ(gravity->capsuleRadius, 3.5f);
    EXPECT_EQ(ColliderHeight(), -1.75f);
    EXPECT_EQ(Particles(), 3u);
}

TEST_F(HoleLevelTest, TheMaximumLevelFillsTheBarAndStopsLevelling) {
    MakeLevel(10, 100, 2);
    Swallow(10);
    // With two levels the second threshold is 10 + 100 / 2 = 60, so this adds the missing 50.
    Swallow(level->ExpRequiredForLevelUp() - level->Experience());
    EXPECT_EQ(level->CurrentLevel(), 2);
    EXPECT_EQ(Texts(), (std::vector<std::string>{"Size Up!", "Size Up!"}));
    EXPECT_NE(Progress(), 1.0f);
    // The bar is filled on the next frame, not inside the event, and in one go rather than over a
    // tween.
    Step();
    EXPECT_EQ(Progress(), 1.0f);

    const float size = manager->HoleSize();
    const int experience = level->Experience();
    // Experience keeps counting at the maximum level, but nothing that depends on the level may
    // move.
    Swallow(1000);
    Step(30);
    EXPECT_EQ(level->CurrentLevel(), 2);
    EXPECT_EQ(level->Experience(), experience + 1000);
    EXPECT_EQ(Progress(), 1.0f);
    EXPECT_EQ(manager->HoleSize(), size);
    EXPECT_EQ(Texts().size(), 2u);
}

TEST_F(HoleLevelTest, TheProgressTweenIsShortUpToFifteenPercent) {
    struct Case {
        int exp;
        bool shortTween;
    };
    // 3 of 20 is 0.15 and still takes the short tween; 4 of 20 is 0.2 and takes the longer one.
    for (const Case& c : {Case{3, true}, Case{4, false}}) {
        SCOPED_TRACE(c.exp);
        if (level) {
            world().Destroy(&level->Object());
            NewHole();
        }
        MakeLevel(20, 100, 4);  // 3 of 20 is 0.15 exactly in single precision
        // Lets the tween to 0 finish first. The material outlives the hole, so the second case
        // would otherwise start from the first one's 0.15.
        Step(30);
        Swallow(c.exp);
        const float p = static_cast<float>(c.exp) / 20.0f;
        Step();   // the value arrives a frame later; the tween moves from the next frame
        Step(6);  // 0.1 s
        if (c.shortTween)
            EXPECT_EQ(Progress(), p);
        else
            EXPECT_LT(Progress(), p);
        // Six and nine frames make 15, or 0.25 s, by which time the longer tween has arrived as
        // well.
        Step(9);  // 0.25 s
        EXPECT_EQ(Progress(), p);
    }
}

TEST_F(HoleLevelTest, AnItemWorthNothingChangesNeitherLevelNorBar) {
    MakeLevel(10, 100, 4);
    // The bar must have settled from 0.7 to 0 before the swallow, or the final check could not
    // tell the two apart.
    Step(30);
    Swallow(0);
    Step(30);
    EXPECT_EQ(level->CurrentLevel(), 0);
    EXPECT_EQ(Progress(), 0.0f);
}

TEST_F(HoleLevelTest, ASizeUpgradeSetsSizeAndRadiusOutrightAndZoomsOut) {
    MakeLevel(10, 100, 4);
    Swallow(10);
    Swallow(level->ExpRequiredForLevelUp() - level->Experience());
    ASSERT_EQ(level->CurrentLevel(), 2);
    Step(60);  // both level-up zooms are over
    const glm::vec3 offset = camera->offset;
    const float height = ColliderHeight();
    const std::size_t particles = Particles();

    // The upgrade replaces what level-ups added: the hole goes from 2.0 to 1 + 0.02 = 1.02, and
    // the radius from 3.0 to 2.02. Only the collider builds on its current height, from -1.5 to
    // -1.75.
    sizeSetup->Apply(attributes.get());
    const float x = curves->HoleSize.Evaluate(0.01f);
    EXPECT_EQ(manager->HoleSize(), 1.0f + x);
    EXPECT_EQ(cap->GetTransform().LocalScale(), glm::vec3(1.0f + x));
    EXPECT_EQ(gravity->capsuleRadius, 2.0f + x);
    EXPECT_EQ(ColliderHeight(), height - 0.25f);
    EXPECT_EQ(Particles(), particles + 1);
    EXPECT_EQ(Texts().back(), "Size Up!");
    // The first of 20 steps lands at once, the rest every 0.05 s.
    ExpectNear(camera->offset, offset + glm::vec3(0.0f, 0.2f, -0.1f));
    // 0.9 s holds 18 more steps, so 19 of 20 have landed: 19 * 0.2 = 3.8. The last one lands at
    // 0.95 s, and the later wait shows that no further step follows.
    Step(54);  // 0.9 s
    ExpectNear(camera->offset, offset + glm::vec3(0.0f, 3.8f, -1.9f));
    Step(3);
    ExpectNear(camera->offset, offset + glm::vec3(0.0f, 4.0f, -2.0f));
    Step(30);
    ExpectNear(camera->offset, offset + glm::vec3(0.0f, 4.0f, -2.0f));
}

TEST_F(HoleLevelTest, OtherUpgradesOnlyShowTheirText) {
    MakeLevel(10, 100, 4);
    struct Case {
        toolbox::UpgradeSetup* setup;
        const char* text;
    };
    for (const Case& c : {Case{speedSetup.get(), "Speed Up!"}, Case{timeSetup.get(), "Time Up!"},
                          Case{otherSetup.get(), ""}}) {
        SCOPED_TRACE(c.text);
        const glm::vec3 offset = camera->offset;
        c.setup->Apply(attributes.get());
        // Long enough for a zoom to show in the offset if one had been started.
        Step(60);
        EXPECT_EQ(Texts().back(), c.text);
        EXPECT_EQ(world().GetModule<eng::render::Popups>().Shown().back().origin,
                  glm::vec3(2.0f, 2.0f, 3.0f));
        EXPECT_EQ(manager->HoleSize(), 1.0f);
        EXPECT_EQ(gravity->capsuleRadius, 2.0f);
        EXPECT_EQ(camera->offset, offset);
        EXPECT_EQ(Particles(), 0u);
    }
}

TEST_F(HoleLevelTest, OverlappingLevelUpZoomsAddUp) {
    MakeLevel(10, 100, 4);
    Swallow(10);
    // The second level-up arrives while the first zoom is still running, so it must neither cancel
    // nor restart it.
    Step(10);
    Swallow(level->ExpRequiredForLevelUp() - level->Experience());
    ASSERT_EQ(level->CurrentLevel(), 2);
    Step(60);
    // Each level-up adds (0, 1, -0.5), a quarter of zoomOutOnUpgrade, and two of them take (0, 10,
    // -10) to (0, 12, -11).
    ExpectNear(camera->offset, glm::vec3(0.0f, 12.0f, -11.0f));
}

TEST_F(HoleLevelTest, AThresholdOfZeroLevelsUpAtOnceWithoutTheReaction) {
    MakeLevel(0, 100, 4);
    // No experience already meets a threshold of 0, so level 1 is reached while starting. The
    // threshold stays at 0 instead of moving to 25, and neither size nor text reacts.
    EXPECT_EQ(level->CurrentLevel(), 1);
    EXPECT_EQ(level->ExpRequiredForLevelUp(), 0);
    EXPECT_EQ(manager->HoleSize(), 1.0f);
    EXPECT_TRUE(Texts().empty());
    // Equal thresholds leave the bar full instead of dividing by zero.
    Step(30);
    EXPECT_EQ(Progress(), 1.0f);
}

}  // namespace
}  // namespace game

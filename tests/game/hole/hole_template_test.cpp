/*
 * Runs the authored hole and crate templates under real physics to check that their parts are
 * wired together and that a crate ends up collected. MakeHole supplies the hole, either with a
 * ground plate built in code or from the playfield template that contains both. The tests then
 * switch to the collect phase and step until the crate reports itself collected, with the hole
 * standing still or being steered. The last test builds a hole by hand with parts left out and
 * reads the errors from the log.
 */
#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include "engine/assets/template.h"
#include "engine/core/world.h"
#include "engine/log/log.h"
#include "engine/render/material.h"
#include "engine/render/renderer.h"
#include "game/hole/gravity_source.h"
#include "game/hole/hole_level.h"
#include "game/hole/hole_manager.h"
#include "game/hole/hole_movement.h"
#include "game/items/collected_soldiers.h"
#include "game/items/destroy_if_not_collected.h"
#include "game/items/item_swallower.h"
#include "tests/game/items/items_world.h"

namespace game {
namespace {

class HoleTemplates : public test::ItemsWorld {
  protected:
    // The authored hole over a ground plate: the hole alone with the ground
    // handed over by code, or the playfield that holds both.
    eng::SceneObject* MakeHole(bool playfield) {
        if (playfield) {
            const eng::Template* field = eng::assets::LoadTemplate("HolePlayfield");
            if (!field) return nullptr;
            eng::SceneObject* root =
                eng::Instantiate(world(), *field, glm::vec3(0.0f), eng::kIdentityRotation);
            eng::Transform* hole = root ? root->GetTransform().Find("Hole") : nullptr;
            return hole ? &hole->Object() : nullptr;
        }
        const eng::Template* holeTemplate = eng::assets::LoadTemplate("Hole");
        if (!holeTemplate) return nullptr;
        eng::SceneObject* ground = Create("Ground");
        // Held by the fixture so that the plate outlives this function while its mesh is in use.
        plate = std::make_unique<eng::render::GroundPlate>(eng::render::GroundPlateSettings{
            .size = 20.0f, .openingRadius = 1.0f, .rings = 4, .segments = 32});
        auto* filter = ground->AddComponent<eng::render::MeshFilter>();
        filter->SetSharedMesh(plate->GetMesh());
        auto* groundCollider = ground->AddComponent<eng::physics::MeshCollider>();
        eng::SceneObject* hole =
            eng::Instantiate(world(), *holeTemplate, glm::vec3(0.0f), eng::kIdentityRotation);
        if (!hole) return nullptr;
        auto* manager = hole->GetComponent<HoleManager>();
        // Must be handed over before the first step: a manager that starts without a mesh filter
        // logs an error.
        manager->meshFilter = filter;
        manager->meshCollider = groundCollider;
        return hole;
    }
    std::unique_ptr<eng::render::GroundPlate> plate;
};

TEST_F(HoleTemplates, TheAuthoredHoleSwallowsAnAuthoredCrate) {
    for (bool playfield : {false, true}) {
        SCOPED_TRACE(playfield ? "HolePlayfield" : "Hole");
        eng::SceneObject* hole = MakeHole(playfield);
        ASSERT_NE(hole, nullptr);
        const eng::Template* crateTemplate = eng::assets::LoadTemplate("ItemCrate");
        ASSERT_NE(crateTemplate, nullptr);
        auto* level = hole->GetComponent<HoleLevel>();
        ASSERT_NE(level->levelProgressMaterial, nullptr);
        EXPECT_NE(level->holeSizeUpgradeSetup, level->holeSpeedUpgradeSetup);
        // Movement and level must share one setup, so that the upgrade that speeds up the hole is
        // also the one the level announces.
        EXPECT_EQ(hole->GetComponent<HoleMovement>()->upgradeSetup, level->holeSpeedUpgradeSetup);
        auto* swallower = hole->GetComponentInChildren<ItemSwallower>();
        ASSERT_NE(swallower, nullptr);
        // The collider that the level pushes down has to be the very one the swallower uses, or
        // the two would drift apart as the hole grows.
        EXPECT_EQ(swallower->_collider.Get(), level->itemCollider.Get());

        CollectableItem* crate =
            eng::Instantiate(world(), *crateTemplate, {1.45f, 0.4f, 0.0f}, eng::kIdentityRotation)
                ->GetComponent<CollectableItem>();
        // The reference inside the template must resolve to this new crate, not to the template's
        // own object.
        EXPECT_EQ(crate->Object().GetComponent<DestroyIfNotCollected>()->collectableItem.Get(), crate);

        phases->SetPhase(Phase::Collect);
        // Drops whatever was recorded earlier, so the list must hold exactly this crate's worth,
        // once.
        gained.clear();
        // At most 600 steps of 0.02 s, or 12 s of simulated time, for the crate to go in.
        ASSERT_TRUE(StepUntil([&] { return crate->Collected(); }, 600, 0.02f));
        EXPECT_EQ(gained, std::vector<int>{crate->ExpWorth()});
        EXPECT_EQ(crate->GetTransform().Parent(), &swallower->Container()->GetTransform());
        EXPECT_EQ(level->Experience(), crate->ExpWorth());
        // Leaving the collect phase is when uncollected items are cleared away; a collected crate
        // has to survive both changes.
        phases->SetPhase(Phase::CollectEnded);
        phases->SetPhase(Phase::Drawing);
        EXPECT_FALSE(crate->IsDestroyed());
        // The next case starts from a fresh scene.
        eng::Scene* next = world().Scenes().CreateScene(playfield ? "B" : "A");
        for (eng::SceneObject* root : world().Scenes().ActiveScene()->RootObjects()) world().Destroy(root);
        world().Scenes().SetActiveScene(next);
        // Lets the destruction and the scene change take effect before the next hole is built.
        Step();
    }
}

// The playfield's ground is one band from the opening's rim to the plate's
// edge, so the opening stays open wherever the hole goes on the plate.
TEST_F(HoleTemplates, ThePlayfieldsHoleSwallowsWhereverItIsSteered) {
    eng::SceneObject* hole = MakeHole(true);
    ASSERT_NE(hole, nullptr);
    const eng::Template* crateTemplate = eng::assets::LoadTemplate("ItemCrate");
    ASSERT_NE(crateTemplate, nullptr);
    phases->SetPhase(Phase::Collect);
    // The hole is not put back between targets, so each leg starts near the previous crate. The
    // longest, from (-9, -8) to (3, 11), is about 22.5 units or 7.5 s, within the 10 s that 600
    // steps allow.
    for (glm::vec3 at :
         {glm::vec3(7.0f, 0.4f, 5.0f), glm::vec3(-9.0f, 0.4f, -8.0f), glm::vec3(3.0f, 0.4f, 11.0f)}) {
        SCOPED_TRACE(testing::Message() << at.x << " " << at.z);
        CollectableItem* crate = eng::Instantiate(world(), *crateTemplate, at, eng::kIdentityRotation)
                                     ->GetComponent<CollectableItem>();
        // Steer straight at the crate at 3 units a second.
        ASSERT_TRUE(StepUntil(
            [&] {
                // The condition also does the steering: it runs as the world steps and moves the
                // hole until the crate is collected.
                if (crate->Collected()) return true;
                glm::vec3 to = crate->GetTransform().Position() - hole->GetTransform().Position();
                // Steers in the ground plane only, so the hole keeps its height while the crate
                // falls.
                to.y = 0.0f;
                // Stopping within one step's length avoids overshooting back and forth, and avoids
                // normalising a zero vector once the hole is right below the crate.
                if (glm::length(to) > 0.05f) hole->GetTransform().Translate(glm::normalize(to) * 0.05f);
                return false;
            },
            600, 1.0f / 60.0f));
    }
}

TEST_F(HoleTemplates, MissingAuthoredPartsAreNamedInTheLog) {
    // Has to exist before the components start, since that is when they report what is missing.
    eng::log::Capture log;
    eng::SceneObject* hole = Create("Hole");
    hole->AddComponent<HoleManager>();
    hole->AddComponent<GravitySource>();
    // A maximum of 0 is reported, not obeyed: the level goes on to reach 1 below.
    hole->AddComponent<HoleLevel>()->maxLevel = 0;
    Create("Swallower")->AddComponent<ItemSwallower>();
    Step(3);
    EXPECT_TRUE(log.Contains(eng::log::Level::Error, "HoleManager on 'Hole': meshFilter is not set"));
    EXPECT_TRUE(
        log.Contains(eng::log::Level::Error, "HoleLevel on 'Hole': maxLevel is 0, it must be at least 1"));
    EXPECT_TRUE(log.Contains(eng::log::Level::Error, "ItemSwallower on 'Swallower': _collider is not set"));
    // The hole still works as one of a single level.
    bus->Raise(ItemSwallowedEvent(nullptr, 1000));
    // Even 1000 experience ends at level 1.
    EXPECT_EQ(hole->GetComponent<HoleLevel>()->CurrentLevel(), 1);
}

}  // namespace
}  // namespace game

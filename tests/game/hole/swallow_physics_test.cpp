/*
 * Runs the whole swallowing chain with real physics, where the other tests drive its links one at
 * a time. The pull drags an item over the opening, gravity drops it through the collider, and the
 * trigger below hands it to the swallower. That parks the item and announces its experience, which
 * the hole's level turns into a larger hole. The fixture wires these parts together before the
 * first Step, and the test then waits for the item to be collected and checks the results in turn.
 */
#include <gtest/gtest.h>

#include "engine/assets/asset_database.h"
#include "engine/core/world.h"
#include "engine/render/renderer.h"
#include "game/hole/gravity_source.h"
#include "game/hole/hole_level.h"
#include "game/hole/hole_manager.h"
#include "game/items/collected_soldiers.h"
#include "game/items/item_swallower.h"
#include "tests/game/items/items_world.h"

namespace game {
namespace {

// A ground plate with the opening under the hole, the pull, the swallower's
// trigger below the ground, and the hole's levelling: an item left beside the
// opening is pulled in, falls through and is collected.
class SwallowPhysics : public test::ItemsWorld {
  protected:
    void SetUp() override {
        ItemsWorld::SetUp();
        eng::SceneObject* ground = Create("Ground");
        ground->SetLayer(Layers::Ground);
        // The plate is a member, so it lives as long as the scene that uses its mesh.
        plate = std::make_unique<eng::render::GroundPlate>(eng::render::GroundPlateSettings{
            .size = 20.0f, .openingRadius = 1.0f, .rings = 4, .segments = 32});
        auto* filter = ground->AddComponent<eng::render::MeshFilter>();
        filter->SetSharedMesh(plate->GetMesh());
        auto* groundCollider = ground->AddComponent<eng::physics::MeshCollider>();

        hole = Create("Hole");
        manager = hole->AddComponent<HoleManager>();
        manager->meshFilter = filter;
        manager->meshCollider = groundCollider;
        manager->standardDistance = 1.01f;
        auto* gravity = hole->AddComponent<GravitySource>();
        gravity->power = 6.0f;
        // Reaches 2.5 from the hole, so it covers the opening of radius 1 and a strip of ground
        // around it.
        gravity->capsuleRadius = 2.5f;
        gravity->capsuleHeight = 2.0f;
        gravity->gravityDirection = -1.0f;
        gravity->layerMask = Layers::AttractableMask;

        // A child of the hole, so the trigger follows wherever the hole goes.
        eng::SceneObject* below = Create("Swallower", hole);
        below->GetTransform().SetLocalPosition({0.0f, -3.0f, 0.0f});
        auto* trigger = below->AddComponent<eng::physics::BoxCollider>();
        trigger->SetIsTrigger(true);
        // Spans heights from -3.5 to -2.5 and is wider than the opening, so an item that drifts
        // sideways while falling is still caught.
        trigger->SetSize({4.0f, 1.0f, 4.0f});
        swallower = below->AddComponent<ItemSwallower>();
        swallower->_collider = trigger;

        level = hole->AddComponent<HoleLevel>();
        // The lowest requirement of 5 equals the worth of one test item, so a single swallow is
        // enough for a level.
        test::LoadFields(level->expRequirement,
                         {{"min", 5}, {"max", 105}, {"curve", {{0, 0, 1, 1}, {1, 1, 1, 1}}}});
        level->maxLevel = 4;
        level->initialHoleSize = 1.0f;
        level->holeSizeGain = 0.25f;
        level->initialGravityRadius = 2.5f;
    }

    std::unique_ptr<eng::render::GroundPlate> plate;
    eng::SceneObject* hole = nullptr;
    HoleManager* manager = nullptr;
    ItemSwallower* swallower = nullptr;
    HoleLevel* level = nullptr;
};

TEST_F(SwallowPhysics, AnItemBesideTheOpeningIsPulledInAndBecomesACollectedSoldier) {
    // At x = 1.6 the item rests on solid ground beside the opening but within reach of the pull.
    // The other item, at 7.0, is out of reach.
    CollectableItem* item = MakeItem({.expWorth = 5, .position = {1.6f, 0.3f, 0.0f}});
    CollectableItem* far = MakeItem({.expWorth = 5, .position = {7.0f, 0.3f, 0.0f}}, "Far");
    Step();
    // The size was not set on the manager, so it has to come from the level's initialHoleSize
    // during the first Step.
    ASSERT_EQ(manager->HoleSize(), 1.0f);

    // Waits for at most 600 steps of 0.02, or 12 seconds of game time, since the exact moment of
    // the swallow depends on the simulation.
    ASSERT_TRUE(StepUntil([&] { return item->Collected(); }, 600, 0.02f));
    ASSERT_EQ(swallowed.size(), 1u);
    EXPECT_EQ(swallowed[0], item);
    EXPECT_EQ(gained, std::vector<int>{5});
    CollectedSoldiers* container = CollectedSoldiers::Instance(&world());
    EXPECT_EQ(container, swallower->Container());
    EXPECT_EQ(container->Object().Name(), "CollectedSoldiers");
    ASSERT_EQ(container->GetTransform().Children().size(), 1u);
    EXPECT_EQ(container->GetTransform().Child(0), &item->GetTransform());
    EXPECT_FALSE(item->Object().ActiveSelf());
    // Parking keeps the world position, so the height still shows that the item fell through the
    // ground.
    EXPECT_LT(item->GetTransform().Position().y, -1.5f);
    EXPECT_EQ(CollectableItem::CollectedItemCountOnScene.Value(), 1);

    // 5 experience is the first threshold: the hole grew by one level.
    EXPECT_EQ(level->Experience(), 5);
    EXPECT_EQ(level->CurrentLevel(), 1);
    // The initial size of 1.0 plus one gain of 0.25.
    EXPECT_EQ(manager->HoleSize(), 1.25f);

    // The item out of the pull's reach stays on the ground, uncollected.
    Step(60, 0.02f);
    EXPECT_FALSE(far->Collected());
    // It settles slightly below its starting height of 0.3, resting on the plate and not sinking
    // through it.
    EXPECT_NEAR(far->GetTransform().Position().y, 0.25f, 0.05f);
}

}  // namespace
}  // namespace game

/*
 * Checks that RandomPoint picks a point within a collider's world bounds using three draws from
 * the shared generator. A second generator with the same seed repeats the draws in x, y, z order,
 * so a changed order or an extra draw shows up as a different point.
 */
#include <gtest/gtest.h>

#include "engine/physics/collider.h"
#include "engine/physics/physics_classes.h"
#include "engine/random/random.h"
#include "tests/support/frame_fixture.h"
#include "toolbox/extensions/collider_extensions.h"

namespace toolbox {
namespace {

class ToolboxColliderExtensions : public eng::test::FrameFixture {};

TEST_F(ToolboxColliderExtensions, RandomPointDrawsXThenYThenZInTheWorldBounds) {
    eng::physics::RegisterPhysicsClasses(eng::AppContext::Get());
    eng::SceneObject* object = Create("Area");
    object->GetTransform().SetLocalPosition({1, 3, 5});
    auto* box = object->AddComponent<eng::physics::BoxCollider>();
    // Centred on (1, 3, 5), this size gives x from -1 to 3 and z from 4 to 6, while y has no
    // extent.
    box->SetSize({4, 0, 2});
    const eng::physics::Bounds bounds = box->WorldBounds();
    ASSERT_FALSE(bounds.empty);

    eng::SharedRandom().SetSeed(3);
    eng::Random reference(3);
    for (int i = 0; i < 50; ++i) {
        const glm::vec3 p = ColliderExtensions::RandomPoint(*box);
        // Drawn in separate statements because C++ leaves the evaluation order of function
        // arguments open.
        const float x = reference.Range(bounds.min.x, bounds.max.x);
        const float y = reference.Range(bounds.min.y, bounds.max.y);
        const float z = reference.Range(bounds.min.z, bounds.max.z);
        ASSERT_EQ(p, glm::vec3(x, y, z));
        ASSERT_GE(p.x, -1.0f);
        ASSERT_LE(p.x, 3.0f);
        ASSERT_GE(p.z, 4.0f);
        ASSERT_LE(p.z, 6.0f);
    }
    // Flat in y: every point at that height.
    if (bounds.min.y == bounds.max.y) {
        EXPECT_EQ(ColliderExtensions::RandomPoint(*box).y, 3.0f);
    } else {
        ADD_FAILURE() << "flat box bounds span y " << bounds.min.y << " to " << bounds.max.y;
    }
}

}  // namespace
}  // namespace toolbox

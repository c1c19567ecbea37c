/*
 * Tests steering, the moving hole in the ground and the pull on nearby bodies by running a small
 * scene frame by frame. The steering tests feed in stick axes or touches, step the world and
 * compare the distance covered with speed times multiplier. The hole tests deform a ground mesh
 * around the hole, then read back its vertices or cast rays at the collider built from it. The
 * pull tests compare body velocities after a single step with a value computed by hand. Components
 * are created and wired first, and they start in the first Step, so settings have to be in place
 * before it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/assets/asset_database.h"
#include "engine/core/world.h"
#include "engine/input/touch.h"
#include "engine/render/camera.h"
#include "engine/render/ground_plate_mesh.h"
#include "engine/render/renderer.h"
#include "engine/ui/joystick.h"
#include "game/hole/gravity_source.h"
#include "game/hole/hole_manager.h"
#include "game/hole/hole_movement.h"
#include "tests/game/items/items_world.h"
#include "toolbox/upgrades/upgrade_setup.h"

namespace game {
namespace {

using eng::physics::PhysicsWorld;

// The caller has to keep the returned pointer, because the movement component is handed just the
// raw address of its setup.
std::shared_ptr<toolbox::UpgradeSetup> MakeSetup(const char* name, const char* property) {
    auto setup = eng::assets::CreateBlank<toolbox::UpgradeSetup>(name);
    test::LoadFields(*setup, {{"property", property}});
    return setup;
}

class HoleMovementTest : public test::ItemsWorld {
  protected:
    void SetUp() override {
        ItemsWorld::SetUp();
        // Minimum and maximum differ, so a change of the speed level shows up as a change of
        // speed.
        test::LoadFields(curves->HoleSpeed,
                         {{"min", 2}, {"max", 12}, {"curve", {{0, 0, 1, 1}, {1, 1, 1, 1}}}});
        attributes->SetHoleSpeedLevel(0.5f);
        speedSetup = MakeSetup("HoleSpeed", "HoleSpeedLevel");
        sizeSetup = MakeSetup("HoleSize", "HoleSizeLevel");
        timeSetup = MakeSetup("CollectTime", "CollectPhaseTimeLevel");
        stick = Create("Joystick")->AddComponent<eng::ui::Joystick>();
        hole = Create("Hole");
        hole->GetTransform().SetPosition({1.0f, 0.5f, -2.0f});
        movement = hole->AddComponent<HoleMovement>();
        movement->speedMultiplier = 1.5f;
        // A raw pointer into speedSetup; the fixture member keeps the setup alive for as long as
        // the component may use it.
        movement->upgradeSetup = speedSetup.get();
        movement->joystick = stick;
    }
    // Returned by value, so a position stored before a Step can be compared with the one after it.
    glm::vec3 Position() { return hole->GetTransform().Position(); }

    std::shared_ptr<toolbox::UpgradeSetup> speedSetup, sizeSetup, timeSetup;
    eng::ui::Joystick* stick = nullptr;
    eng::SceneObject* hole = nullptr;
    HoleMovement* movement = nullptr;
};

TEST_F(HoleMovementTest, TheStickSteersAlongWorldXAndZAtSpeedTimesMultiplier) {
    // The component starts here and is then in place to hear the phase change on the next line.
    Step();
    phases->SetPhase(Phase::Collect);
    const float s = movement->Speed();
    EXPECT_EQ(s, curves->HoleSpeed.Evaluate(0.5f));
    struct Case {
        float h, v;
    };
    // Sixty steps make one second, so the expected distance is axis times speed times 1.5. The
    // axes are not normalised: {0.25, 0.5} moves a quarter of the full distance in x and half of
    // it in z, so a stick tilted halfway steers slowly.
    for (const Case& c :
         {Case{0, 0}, Case{1, 0}, Case{-1, 0}, Case{0, 1}, Case{0.6f, -0.8f}, Case{0.25f, 0.5f}}) {
        SCOPED_TRACE(testing::Message() << c.h << " " << c.v);
        stick->SetAxesForTests(c.h, c.v);
        const glm::vec3 before = Position();
        Step(60);
        const glm::vec3 moved = Position() - before;
        EXPECT_NEAR(moved.x, c.h * s * 1.5f, 1e-3f);
        // Exact on purpose: steering must not touch the height of 0.5 that the hole was placed at.
        EXPECT_EQ(moved.y, 0.0f);
        EXPECT_NEAR(moved.z, c.v * s * 1.5f, 1e-3f);
    }
}

TEST_F(HoleMovementTest, OnlyTheCollectPhaseShowsTheStickAndMovesTheHole) {
    phases->SetPhase(Phase::AttackEnded);  // a level loaded after a battle
    Step();
    EXPECT_FALSE(stick->Object().ActiveSelf());
    // The hidden stick still reports full tilt to the right, so it is the phase that has to hold
    // the hole back.
    stick->SetAxesForTests(1, 0);
    Step(30);
    EXPECT_EQ(Position(), glm::vec3(1.0f, 0.5f, -2.0f));

    phases->SetPhase(Phase::Collect);
    // There is no Step after the phase change, so the stick has to appear within SetPhase itself.
    EXPECT_TRUE(stick->Object().ActiveSelf());
    stick->SetAxesForTests(1, 0);
    Step(30);
    EXPECT_GT(Position().x, 1.0f);

    phases->SetPhase(Phase::CollectEnded);
    EXPECT_FALSE(stick->Object().ActiveSelf());
    // Taken before the stick is forced on again, so any later movement counts as a failure.
    const glm::vec3 stopped = Position();
    stick->Object().SetActive(true);  // even a stick held on does not move it now
    stick->SetAxesForTests(1, 0);
    Step(30);
    EXPECT_EQ(Position(), stopped);

    // A new collect phase starts one loop, not two.
    phases->SetPhase(Phase::Collect);
    // Collect is announced twice in a row, then ended and announced once more. Each announcement
    // is a chance to leave an extra loop running.
    phases->SetPhase(Phase::Collect);
    phases->SetPhase(Phase::CollectEnded);
    phases->SetPhase(Phase::Collect);
    stick->SetAxesForTests(1, 0);
    Step(60);
    // One second of movement from one loop. With a second loop running, the hole would cover twice
    // this distance.
    EXPECT_NEAR(Position().x - stopped.x, movement->Speed() * 1.5f, 1e-3f);
}

TEST_F(HoleMovementTest, OnlyItsOwnUpgradeRefreshesTheSpeed) {
    Step();
    const float before = movement->Speed();
    // These two raise other levels, so the speed has to remain exactly as it was.
    sizeSetup->Apply(attributes.get());
    timeSetup->Apply(attributes.get());
    EXPECT_EQ(movement->Speed(), before);
    speedSetup->Apply(attributes.get());
    // One application adds 0.01 to the level, from 0.5 to 0.51, and the speed is read from the
    // curve again without a Step in between.
    EXPECT_EQ(attributes->HoleSpeedLevel(), 0.51f);
    EXPECT_EQ(movement->Speed(), curves->HoleSpeed.Evaluate(0.51f));
    EXPECT_NE(movement->Speed(), before);
}

TEST_F(HoleMovementTest, DraggingAFingerSteersAtFullSpeedWhateverTheDragLength) {
    eng::SceneObject* camera = Create("Camera");
    camera->SetTag(Tags::MainCamera);
    // The camera looks down at the origin from above and behind, so a ray through a touched point
    // can hit the ground.
    camera->GetTransform().SetPosition({0.0f, 10.0f, -10.0f});
    camera->GetTransform().LookAt({0.0f, 0.0f, 0.0f});
    camera->AddComponent<eng::render::Camera>();
    Step();
    movement->MoveHole();
    phases->SetPhase(Phase::Collect);
    auto& touch = world().GetModule<eng::input::Touch>();

    touch.InjectDown(1, 500.0f, 900.0f);
    Step();
    // The start is kept in screen coordinates, with the screen's y stored in z: a touch at (500,
    // 900) becomes (500, 0, 900). It is not the point where the ray meets the ground.
    EXPECT_EQ(movement->FingerStartPosition(), glm::vec3(500.0f, 0.0f, 900.0f));
    EXPECT_EQ(Position(), glm::vec3(1.0f, 0.5f, -2.0f));  // no drag yet

    // The distance covered in one frame at full speed, whatever the length of the drag.
    const float step = eng::test::kFrameDt * movement->Speed() * 1.5f;
    struct Case {
        glm::vec2 to;
        glm::vec3 direction;
    };
    // Directions are measured from the first touch at (500, 900), not from the previous move.
    // {503, 904} is a drag of (3, 4) with length 5, which normalises to (0.6, 0.8); 30 pixels to
    // the right and 500 pixels down the axis give unit directions in the same way.
    for (const Case& c :
         {Case{{530, 900}, {1, 0, 0}}, Case{{500, 400}, {0, 0, -1}}, Case{{503, 904}, {0.6f, 0, 0.8f}}}) {
        SCOPED_TRACE(testing::Message() << c.to.x << " " << c.to.y);
        touch.InjectMove(1, c.to.x, c.to.y);
        const glm::vec3 before = Position();
        Step(10);
        const glm::vec3 moved = Position() - before;
        EXPECT_NEAR(moved.x, c.direction.x * step * 10, 1e-4f);
        EXPECT_EQ(moved.y, 0.0f);
        EXPECT_NEAR(moved.z, c.direction.z * step * 10, 1e-4f);
    }

    // A finger whose ray misses the ground keeps the earlier start.
    touch.InjectUp(1);
    Step();
    // From (0, 10, -10) this turns the view 45 degrees upwards, so the ray of the next touch finds
    // no ground.
    camera->GetTransform().LookAt({0.0f, 20.0f, 0.0f});
    touch.InjectDown(3, 100.0f, 100.0f);
    Step();
    EXPECT_EQ(movement->FingerStartPosition(), glm::vec3(500.0f, 0.0f, 900.0f));
    // The view is turned back down so that the following touches hit the ground again.
    camera->GetTransform().LookAt({0.0f, 0.0f, 0.0f});
    touch.InjectUp(3);
    Step();
    touch.InjectDown(1, 500.0f, 900.0f);
    Step();

    // Up, and the end of the collect phase, both stop the drag.
    touch.InjectUp(1);
    // The lifted finger is handled in this frame, so the resting position is read after it.
    Step();
    glm::vec3 stopped = Position();
    Step(10);
    EXPECT_EQ(Position(), stopped);
    touch.InjectDown(2, 500.0f, 900.0f);
    Step();
    // A drag of 100 pixels to the right sets the hole moving before the phase ends.
    touch.InjectMove(2, 600.0f, 900.0f);
    Step();
    phases->SetPhase(Phase::CollectEnded);
    // Read straight after the phase change, without a Step, so not even one more frame of movement
    // is allowed.
    stopped = Position();
    Step(10);
    EXPECT_EQ(Position(), stopped);
}

// ---------------------------------------------------------------------------

class HoleManagerTest : public test::ItemsWorld {
  protected:
    // Has to run before MakeHole, which passes on the filter and collider stored here.
    eng::SceneObject* MakeGround(eng::render::MeshPtr mesh) {
        eng::SceneObject* ground = Create("Ground");
        filter = ground->AddComponent<eng::render::MeshFilter>();
        filter->SetSharedMesh(std::move(mesh));
        collider = ground->AddComponent<eng::physics::MeshCollider>();
        return ground;
    }
    // standardDistance is the radius around the hole within which ground vertices are taken as its
    // rim. It is set before the first Step because the selection is made when the manager starts.
    HoleManager* MakeHole(float standardDistance) {
        hole = Create("Hole");
        manager = hole->AddComponent<HoleManager>();
        manager->meshFilter = filter;
        manager->meshCollider = collider;
        manager->standardDistance = standardDistance;
        return manager;
    }
    // Reads the filter's current mesh, which the manager deforms, and not the shared asset it came
    // from.
    const std::vector<glm::vec3>& Vertices() { return filter->CurrentMesh()->Positions(); }
    // Casts straight down from height 5 to height -5, so the result is true where the ground's
    // collider covers this point and false over an opening.
    bool GroundAt(float x, float z) {
        return physics().Raycast({x, 5.0f, z}, {0.0f, -1.0f, 0.0f}, 10.0f).has_value();
    }

    eng::render::MeshFilter* filter = nullptr;
    eng::physics::MeshCollider* collider = nullptr;
    eng::SceneObject* hole = nullptr;
    HoleManager* manager = nullptr;
};

TEST_F(HoleManagerTest, TheRimIsSelectedOnceAndFollowsTheHoleScaledBySize) {
    const std::vector<glm::vec3> authored = {
        {2.0f, 0.0f, 0.0f},     // exactly at the distance: rim
        {2.0001f, 0.0f, 0.0f},  // just beyond
        {0.0f, 0.0f, -1.0f},    // rim
        {5.0f, 0.0f, 5.0f},     // far
        {1.0f, 0.5f, 0.0f},     // rim, above the ground
    };
    // Two triangles share vertex 2. The test looks at vertex positions, so the shape only has to
    // be a valid mesh.
    auto mesh = std::make_shared<eng::render::Mesh>(authored, std::vector<glm::vec3>(5, {0, 1, 0}),
                                                    std::vector<uint32_t>{0, 1, 2, 2, 3, 4});
    MakeGround(mesh);
    MakeHole(2.0f);
    Step();
    // Vertex 0 lies at exactly 2.0 and counts, vertex 1 at 2.0001 does not. Vertex 4 is about 1.12
    // away with its height included.
    EXPECT_EQ(manager->VerticesIndx(), (std::vector<int>{0, 2, 4}));
    ASSERT_EQ(manager->offSet().size(), 3u);
    EXPECT_EQ(manager->offSet()[2], glm::vec3(1.0f, 0.5f, 0.0f));
    // Size 0 until the hole's level sets it: the rim collapses onto the hole.
    for (int i : {0, 2, 4}) EXPECT_EQ(Vertices()[i], glm::vec3(0.0f));

    struct Case {
        glm::vec3 hole;
        float size;
    };
    // With the hole at (-1, 0, 2) and size 2, vertex 4 goes to (-1, 0, 2) + 2 * (1, 0.5, 0) = (1,
    // 1, 2). In the last case the hole comes within 1.42 of vertex 3, which is inside the distance
    // of 2, yet that vertex stays out of the rim because the selection is not repeated.
    for (const Case& c :
         {Case{{0, 0, 0}, 1.0f}, Case{{3, 0, 1}, 1.0f}, Case{{-1, 0, 2}, 2.0f}, Case{{4, 0, 4}, 0.0f}}) {
        SCOPED_TRACE(testing::Message() << c.hole.x << " " << c.hole.z << " " << c.size);
        hole->GetTransform().SetPosition(c.hole);
        manager->SetHoleSize(c.size);
        Step();
        for (std::size_t k = 0; k < 3; ++k)
            EXPECT_EQ(Vertices()[manager->VerticesIndx()[k]], c.hole + manager->offSet()[k] * c.size);
        // Vertices outside the rim must stay put exactly, or the ground would shift along with the
        // hole.
        EXPECT_EQ(Vertices()[1], authored[1]);
        EXPECT_EQ(Vertices()[3], authored[3]);
    }
    // The shared mesh asset keeps its authored vertices.
    EXPECT_EQ(mesh->Positions(), authored);
    // A rim that has not moved is not written again.
    const uint64_t changes = filter->CurrentMesh()->ChangeCount();
    // Neither position nor size changes in these five frames.
    Step(5);
    EXPECT_EQ(filter->CurrentMesh()->ChangeCount(), changes);
    manager->SetHoleSize(0.5f);
    Step();
    // The three rim vertices go out as one change to the mesh, not three. The stored offsets also
    // survive the earlier size of 0, since the rim can open again from them.
    EXPECT_EQ(filter->CurrentMesh()->ChangeCount(), changes + 1);
    EXPECT_EQ(manager->VerticesIndx(), (std::vector<int>{0, 2, 4}));
}

TEST_F(HoleManagerTest, TheGroundsPhysicsShapeOpensWhereTheHoleIs) {
    eng::render::GroundPlate plate({.size = 20.0f, .openingRadius = 1.0f, .rings = 4, .segments = 32});
    MakeGround(plate.GetMesh());
    // Slightly more than the opening radius of 1, so rounding in the vertex positions cannot drop
    // part of the rim, while the next ring stays outside.
    MakeHole(1.01f);
    manager->SetHoleSize(1.0f);
    Step();
    // One rim vertex for each of the 32 segments.
    EXPECT_EQ(manager->VerticesIndx().size(), 32u);
    EXPECT_FALSE(GroundAt(0.0f, 0.0f));
    // About 2.55 from the centre, well outside an opening of radius 1.
    EXPECT_TRUE(GroundAt(-0.5f + 0.0f, 2.5f));

    hole->GetTransform().SetPosition({1.5f, 0.0f, 0.0f});
    Step();
    EXPECT_FALSE(GroundAt(1.5f, 0.0f));
    // This point was inside the opening while the hole stood at the origin. It is now 2 away from
    // the centre, so the ground must have closed behind the hole.
    EXPECT_TRUE(GroundAt(-0.5f, 0.0f));

    manager->SetHoleSize(0.0f);  // closed
    Step();
    // The rim has collapsed to the point (1.5, 0, 0), and the ray passes 0.2 beside it, where
    // there was an opening before.
    EXPECT_TRUE(GroundAt(1.5f, 0.2f));
}

TEST_F(HoleManagerTest, TheHoleStaysOnThePlateWithItsWholeRimAlsoWhenItGrows) {
    // A plate 20 across with a rim of radius 1: at size s the centre stays
    // within 10 - band - s of the middle on each axis.
    eng::SceneObject* ground = Create("Ground");
    // The object stays inactive while its components are added and configured, so they wake up
    // with the plate's settings already in place.
    ground->SetActive(false);
    filter = ground->AddComponent<eng::render::MeshFilter>();
    auto* plate = ground->AddComponent<eng::render::GroundPlateMesh>();
    // With one ring the first 24 vertices are the rim and those after them are the plate's edge;
    // the test relies on this order below.
    plate->settings = {.size = 20.0f, .openingRadius = 1.0f, .rings = 1, .segments = 24};
    collider = ground->AddComponent<eng::physics::MeshCollider>();
    ground->SetActive(true);
    MakeHole(1.05f);
    manager->SetHoleSize(1.0f);
    eng::ui::Joystick* stick = Create("Joystick")->AddComponent<eng::ui::Joystick>();
    auto* movement = hole->AddComponent<HoleMovement>();
    movement->joystick = stick;
    movement->speedMultiplier = 1.0f;
    // Equal minimum and maximum give a speed of 10 at whatever level the attributes hold.
    test::LoadFields(curves->HoleSpeed, {{"min", 10}, {"max", 10}, {"curve", {{0, 0, 1, 1}, {1, 1, 1, 1}}}});
    Step();
    phases->SetPhase(Phase::Collect);
    // A copy taken before any movement, used as the reference for the untouched edge.
    const std::vector<glm::vec3> edge(Vertices().begin() + 24, Vertices().end());
    const float band = HoleManager::kEdgeBand;
    // Checks both axes separately, because the limit is a square like the plate: with the middle
    // at 0 a rim vertex may go as far as 10 - band in x and in z.
    auto expectRimOnPlate = [&] {
        for (int index : manager->VerticesIndx()) {
            const glm::vec3 v = Vertices()[static_cast<std::size_t>(index)];
            EXPECT_LE(std::fabs(v.x), 10.0f - band + 1e-4f);
            EXPECT_LE(std::fabs(v.z), 10.0f - band + 1e-4f);
        }
        // The plate's edge never moves: no wedge is torn out of it.
        EXPECT_EQ(std::vector<glm::vec3>(Vertices().begin() + 24, Vertices().end()), edge);
    };

    // Held to the right for two seconds at 10 units a second: it stops at the edge.
    stick->SetAxesForTests(1.0f, 0.0f);
    Step(120);
    // Two seconds at speed 10 would carry the hole 20 units, but with size 1 its centre has to
    // stop at 9 - band.
    EXPECT_NEAR(hole->GetTransform().Position().x, 10.0f - band - 1.0f, 1e-4f);
    EXPECT_EQ(hole->GetTransform().Position().z, 0.0f);
    expectRimOnPlate();
    EXPECT_TRUE(GroundAt(9.8f, 0.0f));  // the band beyond the rim is still ground
    EXPECT_FALSE(GroundAt(8.5f, 0.0f));

    // Growing against the edge brings the hole in at once.
    manager->SetHoleSize(2.5f);
    // Checked before the next Step: SetHoleSize itself moves the centre, from 9 - band to 7.5 -
    // band, so the grown rim is not left hanging over the edge for a frame.
    EXPECT_NEAR(hole->GetTransform().Position().x, 10.0f - band - 2.5f, 1e-4f);
    Step();
    expectRimOnPlate();

    // A corner, and a hole put off the plate by hand, come back within the next frame.
    stick->SetAxesForTests(-0.7071f, 0.7071f);
    // Four seconds at about 7 units a second on each axis is some 28 units, more than enough to
    // cross the plate and press into the corner.
    Step(240);
    stick->SetAxesForTests(0.0f, 0.0f);
    EXPECT_NEAR(hole->GetTransform().Position().x, -(10.0f - band - 2.5f), 1e-4f);
    EXPECT_NEAR(hole->GetTransform().Position().z, 10.0f - band - 2.5f, 1e-4f);
    // Set directly on the transform, past the movement component, so the manager has to bring the
    // hole back itself.
    hole->GetTransform().SetPosition({40.0f, 0.0f, -40.0f});
    Step();
    EXPECT_NEAR(hole->GetTransform().Position().x, 10.0f - band - 2.5f, 1e-4f);
    EXPECT_NEAR(hole->GetTransform().Position().z, -(10.0f - band - 2.5f), 1e-4f);
    expectRimOnPlate();

    // A rim wider than the plate keeps the hole in the middle.
    manager->SetHoleSize(12.0f);
    // The limit 10 - band - 12 is negative, so no position fits. Clamping to bounds that have
    // crossed would throw the hole to one side; the middle is used instead.
    EXPECT_EQ(hole->GetTransform().Position(), glm::vec3(0.0f));
}

// ---------------------------------------------------------------------------

class GravitySourceTest : public test::ItemsWorld {
  protected:
    void SetUp() override {
        ItemsWorld::SetUp();
        // Without world gravity, a body's velocity after a step comes from the pull alone.
        physics().SetGravity(glm::vec3(0.0f));
        eng::SceneObject* hole = Create("Hole");
        source = hole->AddComponent<GravitySource>();
        source->power = 2.0f;
        source->gravityDirection = -1.0f;
        source->capsuleRadius = 3.0f;
        source->capsuleHeight = 2.0f;
        // VelocityChange ignores mass and step length, so one step adds exactly the power of 2 to
        // the speed for each collider found.
        source->forceMode = eng::physics::ForceMode::VelocityChange;
        source->layerMask = Layers::AttractableMask;
    }
    eng::physics::Rigidbody* Body(glm::vec3 at, int layer = Layers::Attractable) {
        eng::SceneObject* object = Create("Body");
        object->SetLayer(layer);
        object->GetTransform().SetPosition(at);
        object->AddComponent<eng::physics::BoxCollider>()->SetSize(glm::vec3(0.5f));
        return object->AddComponent<eng::physics::Rigidbody>();
    }
    // The part has a collider but no rigidbody of its own, so it belongs to the parent's body and
    // its pushes add to that body's velocity.
    eng::SceneObject* Part(eng::physics::Rigidbody* body, glm::vec3 local) {
        eng::SceneObject* part = Create("Part", &body->Object());
        part->SetLayer(Layers::Attractable);
        part->GetTransform().SetLocalPosition(local);
        part->AddComponent<eng::physics::BoxCollider>()->SetSize(glm::vec3(0.5f));
        return part;
    }
    // With the fixture's settings the pull point is (0, -1, 0). From (1, 1, 0) the direction is
    // (-1, -2, 0), which scaled to length 2 gives about (-0.894, -1.789, 0). It must not be called
    // with the pull point itself, where the direction has no length to normalise.
    static glm::vec3 Pull(glm::vec3 from) {
        return 2.0f * glm::normalize(glm::vec3(0.0f, -1.0f, 0.0f) - from);
    }
    static void ExpectNear(glm::vec3 a, glm::vec3 b) {
        EXPECT_NEAR(a.x, b.x, 1e-4f);
        EXPECT_NEAR(a.y, b.y, 1e-4f);
        EXPECT_NEAR(a.z, b.z, 1e-4f);
    }

    GravitySource* source = nullptr;
};

TEST_F(GravitySourceTest, EachColliderInsideTheCapsulePushesItsBodyTowardsThePullPoint) {
    eng::physics::Rigidbody* single = Body({1.0f, 1.0f, 0.0f});
    // This body sits on the pull point, so its direction has zero length. It must get no push
    // instead of an undefined velocity.
    eng::physics::Rigidbody* atPoint = Body({0.0f, -1.0f, 0.0f});
    eng::physics::Rigidbody* twoInside = Body({-1.5f, 1.0f, 1.5f});
    Part(twoInside, {0.0f, 0.8f, 0.0f});
    eng::physics::Rigidbody* oneOutside = Body({0.0f, 1.0f, -2.0f});
    // This part ends up at z = -7, outside the capsule, so the body is pushed once, for its own
    // collider.
    Part(oneOutside, {0.0f, 0.0f, -5.0f});
    eng::physics::Rigidbody* far = Body({8.0f, 1.0f, 0.0f});
    // Close enough to be pulled; its layer alone keeps it out.
    eng::physics::Rigidbody* otherLayer = Body({1.5f, 1.0f, -1.5f}, Layers::Default);
    Step(1, 0.02f);  // starts, then one pulled step in the same frame

    ExpectNear(single->Velocity(), Pull({1.0f, 1.0f, 0.0f}));
    EXPECT_EQ(atPoint->Velocity(), glm::vec3(0.0f));
    // Two colliders give two pushes, each aimed from its own position, the part's being 0.8
    // higher.
    ExpectNear(twoInside->Velocity(), Pull({-1.5f, 1.0f, 1.5f}) + Pull({-1.5f, 1.8f, 1.5f}));
    ExpectNear(oneOutside->Velocity(), Pull({0.0f, 1.0f, -2.0f}));
    EXPECT_EQ(far->Velocity(), glm::vec3(0.0f));
    EXPECT_EQ(otherLayer->Velocity(), glm::vec3(0.0f));
    // The force acts at the hole, not at the body's centre, so it turns the body too.
    EXPECT_GT(glm::length(single->AngularVelocity()), 0.0f);

    phases->SetPhase(Phase::Drawing);
    EXPECT_FALSE(source->IsPulling());
    phases->SetPhase(Phase::Collect);  // nothing restarts it in this scene
    // With no gravity the earlier pull would keep the body moving, so its velocity is cleared to
    // make any new push visible.
    single->SetVelocity(glm::vec3(0.0f));
    Step(1, 0.02f);
    EXPECT_FALSE(source->IsPulling());
    EXPECT_EQ(single->Velocity(), glm::vec3(0.0f));
}

TEST_F(GravitySourceTest, ADrawingPhaseAtStartMeansNoPullAtAll) {
    // The phase is set before the source starts, so no change reaches it afterwards. It has to
    // look at the current phase when it starts.
    phases->SetPhase(Phase::Drawing);
    eng::physics::Rigidbody* body = Body({1.0f, 1.0f, 0.0f});
    Step(3, 0.02f);
    EXPECT_FALSE(source->IsPulling());
    EXPECT_EQ(body->Velocity(), glm::vec3(0.0f));
}

}  // namespace
}  // namespace game

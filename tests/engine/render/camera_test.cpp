/*
 * Runs the scene side of the cameras: a main Camera, the virtual cameras that compete to drive it,
 * and the CameraRig module that picks the live one, blends between them and adds shake. Tests
 * change priorities, enabled flags or transforms and then call Step, since the rig's choice and
 * the main camera's pose are read after a frame has run. Frame times are passed explicitly where
 * blending or shaking is measured, so the expected positions can be worked out by hand.
 */
#include "engine/render/camera.h"
#include "engine/log/log.h"
#include "engine/render/render_classes.h"
#include "tests/support/frame_fixture.h"

#include <gtest/gtest.h>
#include <glm/gtc/quaternion.hpp>

namespace {

using namespace eng;
using namespace eng::render;

void ExpectNear(glm::vec3 a, glm::vec3 b, float eps = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

class RenderCameraTest : public test::FrameFixture {
  protected:
    // Registration happens in the constructor so that it precedes the AddComponent and GetModule
    // calls in the test bodies.
    RenderCameraTest() { RegisterRenderClasses(AppContext::Get()); }

    Camera* MakeMain(glm::vec3 at = {}) {
        SceneObject* o = Create("Main Camera");
        o->SetTag("MainCamera");
        o->GetTransform().SetPosition(at);
        return o->AddComponent<Camera>();
    }
    VirtualCamera* MakeVirtual(const std::string& name, int priority, glm::vec3 at = {}) {
        SceneObject* o = Create(name);
        o->GetTransform().SetPosition(at);
        auto* v = o->AddComponent<VirtualCamera>();
        v->SetPriority(priority);
        return v;
    }
    CameraRig& Rig() { return world().GetModule<CameraRig>(); }
    // Flattens the rig's change log to "from>to" strings. A side with no live camera is empty, so
    // the first camera to go live reads ">B" and losing the last one reads "B>".
    std::vector<std::string> Changes() {
        std::vector<std::string> out;
        for (const auto& c : Rig().LiveChanges()) out.push_back(c.from + ">" + c.to);
        return out;
    }
};

TEST_F(RenderCameraTest, RaysAndScreenPointsFollowTheTransformAndViewport) {
    world().GetModule<Viewport>().SetSize(200, 100);
    Camera* cam = MakeMain({1, 2, 3});
    cam->fieldOfView = 90.0f;
    cam->GetTransform().SetRotation(glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 1, 0)));

    const Ray centre = cam->ScreenPointToRay({100, 50});
    ExpectNear(centre.direction, {1, 0, 0});
    ExpectNear(centre.origin, {1.0f + cam->nearClip, 2, 3});
    // Bottom left corner: left is +z when facing +x.
    ExpectNear(cam->ScreenPointToRay({0, 0}).direction, glm::normalize(glm::vec3(1, -1, 2)));

    // From the camera at (1, 2, 3) the offset is (5, 1, -2). Facing +x, only the 5 counts as
    // depth, which is the screen z checked below.
    const glm::vec3 p(6, 3, 1);
    const glm::vec3 screen = cam->WorldToScreenPoint(p);
    ExpectNear(cam->ScreenToWorldPoint(screen), p);
    EXPECT_NEAR(screen.z, 5.0f, 1e-4f);
}

TEST_F(RenderCameraTest, MainPrefersTheTaggedActiveCamera) {
    EXPECT_EQ(Camera::Main(world()), nullptr);
    Camera* plain = Create("Plain")->AddComponent<Camera>();
    EXPECT_EQ(Camera::Main(world()), plain);
    // Created second, so it wins by its tag and not by creation order. Disabling it hands the role
    // back to the untagged camera.
    Camera* tagged = MakeMain();
    EXPECT_EQ(Camera::Main(world()), tagged);
    tagged->SetEnabled(false);
    EXPECT_EQ(Camera::Main(world()), plain);
}

TEST_F(RenderCameraTest, ViewportRefusesBadSizes) {
    log::Capture capture;
    auto& viewport = world().GetModule<Viewport>();
    viewport.SetSize(640, 480);
    // Each refused call logs one error and leaves the stored size at 640 by 480. The capture has
    // to exist before these calls to count them.
    viewport.SetSize(0, 480);
    viewport.SetSize(640, NAN);
    EXPECT_EQ(capture.Count(log::Level::Error), 2);
    EXPECT_EQ(viewport.Size().width, 640.0f);
    EXPECT_EQ(viewport.Size().height, 480.0f);
}

TEST_F(RenderCameraTest, HighestPriorityIsLiveAndTiesGoToTheMostRecent) {
    MakeMain();
    VirtualCamera* a = MakeVirtual("A", 10);
    VirtualCamera* b = MakeVirtual("B", 10);  // same priority, got it later
    Step();
    EXPECT_EQ(Rig().Live(), b);
    EXPECT_TRUE(b->IsLive());

    a->SetPriority(10);  // re-set: now the most recent holder
    Step();
    EXPECT_EQ(Rig().Live(), a);

    b->SetPriority(20);
    Step();
    EXPECT_EQ(Rig().Live(), b);

    b->SetEnabled(false);
    Step();
    EXPECT_EQ(Rig().Live(), a);

    b->SetEnabled(true);  // re-enabled: the most recent at 20 again
    // No Step runs between these two changes, so B never goes live here and the change log gains
    // no entry.
    a->SetPriority(20);   // ...until A takes 20 after it
    Step();
    EXPECT_EQ(Rig().Live(), a);

    // B has stayed enabled at priority 20 behind A, so it takes over on the next Step.
    world().Destroy(&a->Object());
    Step();
    EXPECT_EQ(Rig().Live(), b);

    world().Destroy(&b->Object());
    Step();
    EXPECT_EQ(Rig().Live(), nullptr);
    // Six changes for seven Steps, because the Step after B was re-enabled and A raised to 20 left
    // A live.
    EXPECT_EQ(Changes(), (std::vector<std::string>{">B", "B>A", "A>B", "B>A", "A>B", "B>"}));
    EXPECT_EQ(Rig().LiveChanges().front().frame, 1);
}

TEST_F(RenderCameraTest, MainCameraCutsToTheFirstLiveCameraThenBlends) {
    Camera* main = MakeMain({0, 50, 0});
    main->blendTime = 0.5f;
    VirtualCamera* a = MakeVirtual("A", 10, {0, 0, 0});
    a->SetFieldOfView(40.0f);
    // Main starts at height 50, so reaching the origin in a single frame shows a cut; a blend
    // would leave it part of the way down.
    Step(1, 0.125f);
    ExpectNear(main->GetTransform().Position(), {0, 0, 0});
    EXPECT_FALSE(Rig().IsBlending());
    EXPECT_FLOAT_EQ(main->fieldOfView, 40.0f);

    VirtualCamera* b = MakeVirtual("B", 20, {10, 0, 0});
    b->SetFieldOfView(60.0f);
    b->GetTransform().SetRotation(glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 1, 0)));
    // Smoothstep over 0.5 s at 0.125 s frames: 0.15625, 0.5, 0.84375, 1.
    const float expected[] = {1.5625f, 5.0f, 8.4375f, 10.0f};
    // The frame in which B goes live already advances the blend. Its progress is 0.125 / 0.5 =
    // 0.25, smoothstep gives 3 * 0.0625 - 2 * 0.015625 = 0.15625, and over the 10 units from A to
    // B that is x = 1.5625.
    for (float x : expected) {
        Step(1, 0.125f);
        EXPECT_NEAR(main->GetTransform().Position().x, x, 1e-4f);
    }
    EXPECT_FALSE(Rig().IsBlending());
    ExpectNear(main->GetTransform().Forward(), {1, 0, 0});
    EXPECT_FLOAT_EQ(main->fieldOfView, 60.0f);

    // Half-way back, the rotation is half-way too.
    a->SetPriority(30);
    // Two frames are 0.25 s of the 0.5 s blend, where smoothstep is exactly 0.5. That gives x = 5,
    // a 45 degree turn and a field of view midway between 60 and 40.
    Step(2, 0.125f);
    EXPECT_NEAR(main->GetTransform().Position().x, 5.0f, 1e-4f);
    ExpectNear(main->GetTransform().Forward(), glm::normalize(glm::vec3(1, 0, 1)));
    EXPECT_TRUE(Rig().IsBlending());
    EXPECT_NEAR(main->fieldOfView, 50.0f, 1e-4f);
}

TEST_F(RenderCameraTest, FollowCameraTracksItsTargetAndLooksAtIt) {
    Camera* main = MakeMain();
    SceneObject* hole = Create("Hole");
    SceneObject* rig = Create("Follow");
    auto* follow = rig->AddComponent<FollowCamera>();
    follow->target = Handle<SceneObject>(hole);
    follow->offset = {0, 10, -10};
    Step();
    hole->GetTransform().SetPosition({3, 0, 4});
    Step();
    // Target (3, 0, 4) plus offset (0, 10, -10). One Step is enough to arrive, and the follow
    // camera's own object moves along with the main camera.
    ExpectNear(main->GetTransform().Position(), {3, 10, -6});
    ExpectNear(main->GetTransform().Forward(), glm::normalize(glm::vec3(0, -1, 1)));
    ExpectNear(rig->GetTransform().Position(), {3, 10, -6});

    world().Destroy(hole);  // stays where it was
    Step();
    ExpectNear(main->GetTransform().Position(), {3, 10, -6});
}

TEST_F(RenderCameraTest, ShakeMovesTheMainCameraAndLeavesNoDrift) {
    Rig().Shake(0.5f, 0.1f);  // with no camera to shake it still runs out
    // Six frames of 0.02 s make 0.12 s, just past the 0.1 s duration.
    Step(6, 0.02f);
    EXPECT_FALSE(Rig().IsShaking());

    Camera* main = MakeMain({1, 2, 3});
    Rig().Shake(0.5f, 0.2f, 10.0f);
    float largest = 0.0f;
    // Twelve frames cover 0.24 s, so the 0.2 s shake ends inside the loop and the checks after it
    // see the camera at rest.
    for (int i = 0; i < 12; ++i) {
        Step(1, 0.02f);
        largest = std::max(largest, glm::length(main->GetTransform().Position() - glm::vec3(1, 2, 3)));
        EXPECT_LE(glm::length(main->GetTransform().Position() - glm::vec3(1, 2, 3)), 1.0f);
    }
    // Guards against a shake that passes the upper bound by never moving the camera.
    EXPECT_GT(largest, 0.1f);
    EXPECT_FALSE(Rig().IsShaking());
    // Compared without a tolerance, so even a small leftover offset would fail.
    EXPECT_EQ(main->GetTransform().Position(), glm::vec3(1, 2, 3));
    // At rest the rig leaves the transform untouched.
    const uint64_t version = main->GetTransform().Version();
    // Comparing versions adds to the position check, which could not tell an untouched transform
    // from one rewritten with the same value.
    Step(3);
    EXPECT_EQ(main->GetTransform().Version(), version);
}

}  // namespace

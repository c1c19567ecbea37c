/*
 * Checks which camera is live in each game phase, with and without the camera button. CameraScene
 * builds a manager, a hole camera and a list of battle cameras, and the tests then move the shared
 * GamePhaseManager from phase to phase. The manager answers by changing priorities, and the rig's
 * live camera shows the result. Expectations follow SetPhase directly, with no Step between,
 * because the switch happens inside that call.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/app_context.h"
#include "engine/core/world.h"
#include "engine/render/camera.h"
#include "engine/render/render_classes.h"
#include "game/camera/scene_camera_manager.h"
#include "game/phases/game_phase_manager.h"
#include "tests/game/camera/field_setter.h"
#include "tests/support/frame_fixture.h"
#include "toolbox/config/service_locator.h"

namespace game {
namespace {

using eng::render::VirtualCamera;
using Cam = eng::Handle<VirtualCamera>;

// Kept apart from ::testing::Test so that a plain TEST can create several scenes in one body,
// while SceneCameras adds it to a fixture for TEST_F.
struct CameraScene : eng::test::FrameHarness {
    // Call once per scene: battle cameras are appended to `battle`, so a second call would mix old
    // and new ones. The index in a camera's name is its place in the manager's list, and 0 leaves
    // that list empty.
    void Build(int battleCameras, bool useButton) {
        eng::render::RegisterRenderClasses(eng::AppContext::Get());
        RegisterCameraClasses(eng::AppContext::Get());
        phases = std::make_shared<GamePhaseManager>();
        toolbox::ServiceLocator::AddService<GamePhaseManager>(phases);
        hole = Create("HoleCam")->AddComponent<eng::render::FollowCamera>();
        std::vector<Cam> list;
        for (int i = 0; i < battleCameras; ++i) {
            battle.push_back(Create("Battle" + std::to_string(i))->AddComponent<VirtualCamera>());
            list.push_back(battle.back());
        }
        manager = Create("Cameras")->AddComponent<SceneCameraManager>();
        test::SetField<Cam>(*manager, "holeCamera", hole);
        test::SetField(*manager, "attackPhaseCameras", list);
        test::SetField(*manager, "useCameraButton", useButton);
        // The manager starts here, so its fields and the phase service must be set before this
        // line.
        Step();
    }
    // The live camera's object name, "" for none.
    std::string Live() {
        VirtualCamera* live = world().GetModule<eng::render::CameraRig>().Live();
        return live ? live->Object().Name() : "";
    }
    std::vector<int> BattlePriorities() {
        std::vector<int> out;
        for (VirtualCamera* c : battle) out.push_back(c->Priority());
        return out;
    }

    std::shared_ptr<GamePhaseManager> phases;
    VirtualCamera* hole = nullptr;
    std::vector<VirtualCamera*> battle;
    SceneCameraManager* manager = nullptr;
};

class SceneCameras : public ::testing::Test, public CameraScene {};

TEST(SceneCameraManagerPhases, LiveCameraPerPhaseWithoutTheButton) {
    struct Case {
        int cameras;
        std::string drawing, attack;
    };
    // Attack moves on to the second camera when there is one: three cameras go from Battle0 to
    // Battle1, while a single one stays on Battle0.
    for (const Case& c : {Case{3, "Battle0", "Battle1"}, Case{1, "Battle0", "Battle0"}}) {
        SCOPED_TRACE(c.cameras);
        // A fresh scene per case keeps the first case's three cameras out of the second.
        CameraScene scene;
        auto& phases = scene.phases;
        auto& hole = scene.hole;
        auto Live = [&] { return scene.Live(); };
        auto BattlePriorities = [&] { return scene.BattlePriorities(); };
        scene.Build(c.cameras, false);
        phases->SetPhase(Phase::Collect);
        EXPECT_EQ(Live(), "HoleCam");
        EXPECT_EQ(hole->Priority(), SceneCameraManager::HighPriority);
        // The expected vector repeats LowPriority once per camera, so with 3 cameras all three
        // must be low.
        EXPECT_EQ(BattlePriorities(), std::vector<int>(c.cameras, SceneCameraManager::LowPriority));
        phases->SetPhase(Phase::CollectEnded);
        EXPECT_EQ(Live(), "HoleCam");
        phases->SetPhase(Phase::Drawing);
        EXPECT_EQ(Live(), c.drawing);
        EXPECT_EQ(hole->Priority(), SceneCameraManager::LowPriority);
        phases->SetPhase(Phase::Attack);
        EXPECT_EQ(Live(), c.attack);
        // Comparing whole priority lists catches a change that would leave the live camera the
        // same.
        const std::vector<int> before = BattlePriorities();
        phases->SetPhase(Phase::AttackEnded);
        EXPECT_EQ(BattlePriorities(), before);
        EXPECT_EQ(Live(), c.attack);
    }
}

// With the button in use, Attack leaves Battle0 live, where the buttonless scene would go on to
// Battle1. Each tap takes the next camera and wraps after the last, so four taps over two cameras
// end on Battle0 again.
TEST_F(SceneCameras, ButtonTapsWalkTheBattleCamerasAndAttackSwitchesNothing) {
    Build(2, true);
    EXPECT_TRUE(manager->UseCameraButton());
    phases->SetPhase(Phase::Drawing);
    phases->SetPhase(Phase::Attack);
    EXPECT_EQ(Live(), "Battle0");
    std::vector<std::string> seen;
    for (int tap = 0; tap < 4; ++tap) {
        manager->SwitchActiveCamera();
        seen.push_back(Live());
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"Battle1", "Battle0", "Battle1", "Battle0"}));
    EXPECT_EQ(hole->Priority(), SceneCameraManager::LowPriority);
}

// Build is not used because Collect must be set before the manager exists. No phase change
// follows, so the manager has to read the current phase when it starts.
TEST_F(SceneCameras, StartingWhileCollectIsCurrentMakesTheHoleCameraLive) {
    eng::render::RegisterRenderClasses(eng::AppContext::Get());
    phases = std::make_shared<GamePhaseManager>();
    phases->SetPhase(Phase::Collect);
    toolbox::ServiceLocator::AddService<GamePhaseManager>(phases);
    auto* b = Create("Battle0")->AddComponent<VirtualCamera>();
    // A high starting priority that the manager must bring down to LowPriority; leaving it alone
    // would fail the last check.
    b->SetPriority(500);
    hole = Create("HoleCam")->AddComponent<VirtualCamera>();
    manager = Create("Cameras")->AddComponent<SceneCameraManager>();
    test::SetField<Cam>(*manager, "holeCamera", hole);
    test::SetField(*manager, "attackPhaseCameras", std::vector<Cam>{b});
    Step();
    EXPECT_EQ(Live(), "HoleCam");
    EXPECT_EQ(b->Priority(), SceneCameraManager::LowPriority);
}

// An empty list is accepted through Build and Collect; the error comes when Drawing asks for
// camera 0, and it passes out through SetPhase to the caller.
TEST_F(SceneCameras, NoBattleCameraIsNamedWhenTheDrawingPhaseNeedsOne) {
    Build(0, false);
    phases->SetPhase(Phase::Collect);
    try {
        phases->SetPhase(Phase::Drawing);
        FAIL() << "expected an error";
    } catch (const std::logic_error& e) {
        // The text must name both the field and the missing index, so that a scene set up wrongly
        // can be traced from the message.
        EXPECT_NE(std::string(e.what()).find("attackPhaseCameras has no camera 0"), std::string::npos)
            << e.what();
    }
}

}  // namespace
}  // namespace game

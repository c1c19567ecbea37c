/*
 * Plays each of the three level scenes from the menu through drawing and a lost battle to the
 * retry, and looks at the objects, screens and camera at each stop. The phases are set directly on
 * the phase service and frames are stepped so that the scene can follow. One log capture spans the
 * whole run of a level, so a warning or error at any point fails it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/scene_object.h"
#include "engine/log/log.h"
#include "engine/render/camera.h"
#include "engine/ui/button.h"
#include "engine/ui/view.h"
#include "game/phases/game_phase_manager.h"
#include "game/soldiers/soldier.h"
#include "game/upgrades/upgrade_button.h"
#include "tests/game/support/game_world.h"
#include "toolbox/state/game.h"

namespace game {
namespace {

using test::GameWorld;

// Looks at the top-level objects alone, so a nested object of the same name is not found. Gives
// null when there is no match, which the caller has to check.
eng::SceneObject* Root(eng::World& world, const std::string& name) {
    for (eng::SceneObject* root : world.Scenes().ActiveScene()->RootObjects())
        if (root->Name() == name) return root;
    return nullptr;
}

// Every level scene holds what the road of a level needs, and its worlds,
// screens, cameras and battle follow the phases without an error.
TEST(GameScenes, EachLevelHoldsItsMenuWorldsAndScreens) {
    // Kept across the loop so that each level is compared with the one before. Starting from 0
    // also demands at least one soldier in the first level.
    std::size_t previousArmy = 0;
    for (int index : {1, 2, 3}) {
        SCOPED_TRACE(index);
        // Created before the game so that messages logged during the boot are counted too.
        eng::log::Capture capture;
        GameWorld game({{"LevelIndex", index}});
        ASSERT_TRUE(game.BootToMenu());
        game.Step();
        eng::World& world = game.world();
        EXPECT_EQ(world.Scenes().ActiveSceneName(), "Level0" + std::to_string(index));

        ASSERT_NE(world.FindObjectByName("TapToPlay"), nullptr);
        EXPECT_TRUE(world.FindObjectByName("TapToPlay")->GetComponent<eng::ui::Button>()->IsUsable());
        EXPECT_EQ(world.FindAll<UpgradeButton>().size(), 3u);
        eng::SceneObject* collect = Root(world, "CollectPhase");
        eng::SceneObject* attack = Root(world, "AttackPhase");
        // The pointers are used without further checks below, so the test stops here when a root
        // is absent.
        ASSERT_TRUE(collect && attack);
        EXPECT_TRUE(collect->ActiveSelf());
        EXPECT_FALSE(attack->ActiveSelf());
        ASSERT_NE(eng::render::Camera::Main(world), nullptr);

        auto phases = game.Service<GamePhaseManager>();
        phases->SetPhase(Phase::Drawing);
        game.Step(30);
        EXPECT_FALSE(collect->ActiveSelf());
        EXPECT_TRUE(attack->ActiveSelf());
        eng::SceneObject* drawing = world.FindObjectByName("DrawingScreen");
        ASSERT_NE(drawing, nullptr);
        EXPECT_TRUE(drawing->GetComponent<eng::ui::View>()->IsVisible());
        eng::render::VirtualCamera* live = world.GetModule<eng::render::CameraRig>().Live();
        ASSERT_NE(live, nullptr);
        EXPECT_EQ(live->Object().Name(), "AttackCamera");

        const std::size_t army = world.FindAll<Soldier>().size();
        EXPECT_GT(army, previousArmy) << "the enemy army grows from level to level";
        previousArmy = army;

        // FIGHT! waits for the first soldier placed: with none it cannot be pressed.
        eng::SceneObject* fight = world.FindObjectByName("StartBattle");
        ASSERT_NE(fight, nullptr);
        EXPECT_FALSE(fight->GetComponent<eng::ui::Button>()->IsUsable());
        // Click reports whether the press was taken. The refused press must also leave the phase
        // at Drawing one frame later.
        EXPECT_FALSE(fight->GetComponent<eng::ui::Button>()->Click());
        game.Step();
        EXPECT_EQ(phases->CurrentPhase(), Phase::Drawing);

        // A battle begun with no soldier placed is lost; the retry replays the level.
        auto state = game.Service<toolbox::Game>();
        // Setting the phase directly goes round the disabled button, which is how a battle with no
        // soldier placed can begin at all.
        phases->SetPhase(Phase::Attack);
        game.Step(30);
        EXPECT_TRUE(drawing->GetComponent<eng::ui::View>()->IsHidden());
        EXPECT_EQ(state->CurrentState(), toolbox::GameState::Fail);
        EXPECT_EQ(phases->CurrentPhase(), Phase::AttackEnded);
        eng::SceneObject* retry = world.FindObjectByName("Retry");
        ASSERT_NE(retry, nullptr);
        ASSERT_TRUE(retry->GetComponent<eng::ui::Button>()->Click());
        // The retry loads the scene anew, so the object pointers taken above are not used from
        // here on. The index is unchanged because the battle was lost.
        ASSERT_TRUE(game.StepUntil([&] { return state->CurrentState() == toolbox::GameState::MainMenu; }));
        EXPECT_EQ(world.Scenes().ActiveSceneName(), "Level0" + std::to_string(index));
        EXPECT_EQ(capture.Count(eng::log::Level::Error), 0);
        EXPECT_EQ(capture.Count(eng::log::Level::Warning), 0);
    }
}

}  // namespace
}  // namespace game

/*
 * Checks how the main menu reacts to play clicks and level loads. The first two tests boot a whole
 * GameWorld; the last registers only a bus and a game state and moves the state by hand. What the
 * menu was told is read from the log lines it writes, captured from a chosen moment on.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/assets/fields.h"
#include "engine/core/scene_object.h"
#include "engine/log/log.h"
#include "engine/ui/button.h"
#include "game/app/game_classes.h"
#include "game/levels/scene_management.h"
#include "game/phases/game_phase_manager.h"
#include "game/screens/main_menu_view.h"
#include "tests/game/support/game_world.h"
#include "tests/support/frame_fixture.h"
#include "toolbox/config/service_locator.h"
#include "toolbox/events/event_bus.h"
#include "toolbox/state/game.h"

namespace game {
namespace {

using test::GameWorld;
using toolbox::GameState;

// Keeps the info lines that begin with the menu's prefix, in the order logged. Searching backwards
// from position 0 can match only at the start of a line.
std::vector<std::string> MenuLines(const eng::log::Capture& capture) {
    std::vector<std::string> out;
    for (const std::string& line : capture.Texts(eng::log::Level::Info))
        if (line.rfind("current state is ", 0) == 0) out.push_back(line);
    return out;
}

TEST(GameScreens, TwoTapToPlayClicksInOneFrameStartOneCountdown) {
    GameWorld game;
    ASSERT_TRUE(game.BootToMenu());
    game.Step();
    auto phases = game.Service<GamePhaseManager>();
    std::vector<Phase> seen;
    // The current phase arrives at once on subscribing, hence the None that heads the expected
    // list.
    auto sub = phases->ObservePhase().Subscribe([&](const Phase& p) { seen.push_back(p); });
    eng::SceneObject* tap = game.world().FindObjectByName("TapToPlay");
    ASSERT_NE(tap, nullptr);
    auto* button = tap->GetComponent<eng::ui::Button>();
    ASSERT_NE(button, nullptr);
    EXPECT_TRUE(button->Click());
    EXPECT_FALSE(button->Click()) << "the menu went inactive with InGame";
    EXPECT_EQ(game.Service<toolbox::Game>()->CurrentState(), GameState::InGame);
    EXPECT_FALSE(game.world().FindObjectByName("MainMenu"));
    game.Step(60);  // one second: ten ticks of one countdown
    // Ten ticks of 0.1 take 20 down to 19. Two countdowns running together would have reached 18.
    EXPECT_NEAR(phases->TimeRemaining().Value(), 19.0f, 0.001f);
    EXPECT_EQ(seen, (std::vector<Phase>{Phase::None, Phase::Collect}));
    // The callback writes to seen, so it is cut off while seen still exists.
    sub->Dispose();
}

TEST(GameScreens, MenuOfAReplacingLoadIsToldMainMenuOnly) {
    GameWorld game;
    ASSERT_TRUE(game.BootToMenu());
    game.Step();
    auto state = game.Service<toolbox::Game>();
    state->LoadLevel();
    // Begins after LoadLevel, so only what is logged during the load itself is counted.
    eng::log::Capture capture;
    ASSERT_TRUE(game.StepUntil([&] { return state->CurrentState() == GameState::MainMenu; }));
    game.Step(2);
    EXPECT_EQ(MenuLines(capture), (std::vector<std::string>{"current state is MainMenu"}));
    eng::SceneObject* menu = game.world().FindObjectByName("MainMenu");
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(menu->ActiveSelf());
}

TEST(GameScreens, MenuThatOutlivesALoadSeesTheCompletionThenTheMenu) {
    eng::test::FrameHarness harness;
    RegisterGameClasses(eng::AppContext::Get());
    toolbox::ServiceLocator::AddService<toolbox::EventBus>(std::make_shared<toolbox::EventBus>());
    auto state = std::make_shared<toolbox::Game>();
    toolbox::ServiceLocator::AddService<toolbox::Game>(state);
    // Created after the bus and the game state are registered. It is what later turns a completed
    // load into MainMenu.
    SceneManagement management;
    // The first load's menu comes from the game's initialization, not from SceneManagement.
    state->LoadLevel();
    state->CompleteLevelLoading();
    EXPECT_EQ(state->CurrentState(), GameState::LevelLoadingComplete);
    // Moved by hand, because the first completion stays at LevelLoadingComplete.
    state->MainMenu();

    eng::SceneObject* canvas = harness.Create("Canvas");
    eng::SceneObject* menu = harness.Create("MainMenu", canvas);
    // The view sits on the canvas and not on the menu object, so it goes on hearing states while
    // the menu is inactive.
    auto* view = canvas->AddComponent<MainMenuView>();
    *eng::FindField<eng::Handle<eng::SceneObject>>(*view, "mainMenu") = menu;
    harness.Step();
    state->LoadLevel();
    EXPECT_FALSE(menu->ActiveSelf());
    eng::log::Capture capture;
    // One call passes through two states. The menu must hear them in order, completion first, with
    // no frame stepped between.
    state->CompleteLevelLoading();
    EXPECT_EQ(MenuLines(capture), (std::vector<std::string>{"current state is LevelLoadingComplete",
                                                            "current state is MainMenu"}));
    EXPECT_TRUE(menu->ActiveSelf());
    EXPECT_EQ(state->CurrentState(), GameState::MainMenu);
}

}  // namespace
}  // namespace game

/*
 * Boots a whole game, drives wins, losses and level loads through its state service, and compares
 * the states recorded meanwhile with the exact list expected. A position in that record is marked
 * before the action, so the states of the boot stay out of the comparison. The level chosen is
 * read from the active scene's name and from the index, which a win moves and a loss leaves. Loads
 * take frames, so the world is stepped before a result is read.
 */
#include <gtest/gtest.h>

#include <vector>

#include "game/levels/vorla_scene_based_game_levels.h"
#include "tests/game/support/game_world.h"
#include "toolbox/events/event_bus.h"
#include "toolbox/state/game.h"
#include "toolbox/state/lifecycle_events.h"

namespace game {
namespace {

using test::GameWorld;
using toolbox::GameState;

std::vector<GameState> Since(const std::vector<GameState>& all, std::size_t from) {
    return std::vector<GameState>(all.begin() + static_cast<std::ptrdiff_t>(from), all.end());
}

TEST(GameLevels, EveryLoadEndsInExactlyOneMainMenuAfterItsCompletion) {
    GameWorld game;
    ASSERT_TRUE(game.BootToMenu());
    auto state = game.Service<toolbox::Game>();
    int completions = 0;
    auto sub = toolbox::RequireEventBus().AsObservable<toolbox::AfterGameStateChanged>().Subscribe(
        [&](const toolbox::AfterGameStateChanged& e) { completions += e.NewState == GameState::LevelLoadingComplete; });

    for (int load = 0; load < 2; ++load) {
        // Taken anew each round, because the record keeps growing and would otherwise still hold
        // the previous load.
        const std::size_t mark = game.states().size();
        state->LoadLevel();
        game.Step(30);
        EXPECT_EQ(Since(game.states(), mark),
                  (std::vector<GameState>{GameState::LoadingLevel, GameState::LevelLoadingComplete, GameState::MainMenu}));
    }
    EXPECT_EQ(completions, 2);
    sub->Dispose();
}

TEST(GameLevels, OnlyTheLatestOfTwoQuickRequestsCompletesAndItLoadsTheIndexCurrentThen) {
    GameWorld game;
    ASSERT_TRUE(game.BootToMenu());
    auto state = game.Service<toolbox::Game>();
    const std::size_t mark = game.states().size();
    state->LoadLevel();
    state->WinGame();  // the index moves on between the two requests
    state->LoadLevel();
    // The first request leaves its LoadingLevel in the record but adds no completion. The win
    // moved the index from 1 to 2 before the second request, hence Level02 below.
    game.Step(30);
    EXPECT_EQ(Since(game.states(), mark),
              (std::vector<GameState>{GameState::LoadingLevel, GameState::Success, GameState::LoadingLevel,
                                      GameState::LevelLoadingComplete, GameState::MainMenu}));
    EXPECT_EQ(game.world().Scenes().ActiveSceneName(), "Level02");
    EXPECT_EQ(game.world().Scenes().SceneCount(), 1);
}

TEST(GameLevels, IndexCyclesOverTheLevelsOnWinsAndStaysOnLosses) {
    // Index 3 is the last level, so the win has to wrap to 1 instead of reaching 4.
    GameWorld game({{"LevelIndex", 3}});
    ASSERT_TRUE(game.BootToMenu());
    auto state = game.Service<toolbox::Game>();
    auto levels = game.Service<VorlaSceneBasedGameLevels>();
    state->LoseGame();
    EXPECT_EQ(levels->CurrentSceneIndex(), 3);
    state->WinGame();
    EXPECT_EQ(levels->CurrentSceneIndex(), 1);
    state->LoadLevel();
    ASSERT_TRUE(game.StepUntil([&] { return state->CurrentState() == GameState::MainMenu; }));
    EXPECT_EQ(game.world().Scenes().ActiveSceneName(), "Level01");
}

}  // namespace
}  // namespace game

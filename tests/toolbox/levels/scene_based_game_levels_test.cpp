/*
 * Checks how SceneBasedGameLevels turns game state changes into scene loads and unloads. A Game
 * raises its changes on the EventBus; on LoadingLevel the sequence unloads the second open scene,
 * if there is one, loads the provider's current index beside the first, and then reports
 * completion to the registered Game. The fixture writes scene and state events into one log, so
 * tests can compare their order. Load latency is set in frames, which lets a test place a new
 * request between two steps of an older one.
 */
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/scene.h"
#include "engine/log/log.h"
#include "engine/text/enum_name.h"
#include "tests/support/frame_fixture.h"
#include "toolbox/config/service_locator.h"
#include "toolbox/events/event_bus.h"
#include "toolbox/levels/index_provider.h"
#include "toolbox/levels/scene_based_game_levels.h"
#include "toolbox/state/game.h"
#include "toolbox/state/lifecycle_events.h"

namespace toolbox {
namespace {

using Strings = std::vector<std::string>;

class ToolboxSceneBasedGameLevels : public eng::test::FrameFixture {
  protected:
    void SetUp() override {
        eng::BuildList list;
        // The position in this list is the build index, so indices 1 to 3 are the levels and
        // "Persistent" at 0 is outside the provider's range.
        list.scenes = {"Persistent", "Level1", "Level2", "Level3"};
        world().Scenes().SetBuildList(list);
        world().Scenes().SceneLoaded().Connect(
            [this](eng::Scene& s) { log.push_back("loaded " + s.Name()); });
        world().Scenes().SceneUnloaded().Connect(
            [this](eng::Scene& s) { log.push_back("unloaded " + s.Name()); });
        ServiceLocator::AddService<EventBus>(bus);
        ServiceLocator::AddService<Game>(game);
        // Goes into the same log as the scene events, so that one comparison covers the order of
        // both.
        subs.Add(bus->AsObservable<AfterGameStateChanged>().Subscribe([this](const AfterGameStateChanged& e) {
            log.push_back(std::string("state ") + std::string(eng::text::EnumName(e.NewState)));
        }));
    }
    // The subscription writes to `log`, which is destroyed before `subs`, so it has to end here
    // while the log still exists.
    void TearDown() override { subs.Dispose(); }

    // Names in the order the scenes are open. The fixture's own "Test" scene comes first and a
    // level normally second.
    Strings Scenes() {
        Strings names;
        for (eng::Scene* s : world().Scenes().LoadedScenes()) names.push_back(s->Name());
        return names;
    }
    int Count(const std::string& line) const {
        return static_cast<int>(std::count(log.begin(), log.end(), line));
    }

    std::shared_ptr<EventBus> bus = std::make_shared<EventBus>();
    std::shared_ptr<Game> game = std::make_shared<Game>();
    // The upper bound is exclusive: the indices run 1, 2, 3 and back to 1.
    std::shared_ptr<CircularIndexProvider> provider = std::make_shared<CircularIndexProvider>(1, 4);
    eng::CompositeDisposable subs;
    Strings log;
};

TEST_F(ToolboxSceneBasedGameLevels, JoinsInitializationAndLoadsTheLevelBesideTheOpenScene) {
    SceneBasedGameLevels levels(provider, &world());
    EXPECT_EQ(levels.CurrentSceneIndex(), 1);
    // The sequence is not initialized by hand here; it has to take part in the game's own
    // initialization.
    game->Initialize();
    // Started within the state change, before Initialize returned.
    ASSERT_EQ(world().Scenes().PendingOperations(), 1u);
    EXPECT_EQ(game->CurrentState(), GameState::LoadingLevel);

    Step();
    EXPECT_EQ(Scenes(), (Strings{"Test", "Level1"}));
    EXPECT_EQ(world().Scenes().ActiveScene()->Name(), "Test");
    EXPECT_EQ(Count("state LevelLoadingComplete"), 1);
    // The completed load is what lets the game move on to the main menu.
    EXPECT_EQ(game->CurrentState(), GameState::MainMenu);
}

TEST_F(ToolboxSceneBasedGameLevels, UnloadsTheSecondSceneFirstThenLoadsTheCurrentIndex) {
    world().Scenes().SetLoadLatencyFrames(3);
    SceneBasedGameLevels levels(provider, &world());
    levels.Initialize();
    // Puts a level beside "Test" without going through the sequence, so the next request has
    // something to unload.
    world().Scenes().LoadSceneAsync(1, eng::LoadMode::Additive);
    Step(3);
    ASSERT_EQ(Scenes(), (Strings{"Test", "Level1"}));

    provider->MoveNext();
    // Drops the entries of the setup, leaving the log to the request under test.
    log.clear();
    game->LoadLevel();
    // One frame short of the latency of 3, so the unload is still pending and the load must not
    // have begun.
    Step(2);
    EXPECT_EQ(log, (Strings{"state LoadingLevel"})) << "waits for the unload";
    Step(1);
    EXPECT_EQ(log, (Strings{"state LoadingLevel", "unloaded Level1"}));
    // The load starts only after the unload, so the whole change takes 3 + 3 = 6 frames.
    Step(3);
    EXPECT_EQ(log, (Strings{"state LoadingLevel", "unloaded Level1", "loaded Level2",
                            "state LevelLoadingComplete"}));
    EXPECT_EQ(Scenes(), (Strings{"Test", "Level2"}));
}

TEST_F(ToolboxSceneBasedGameLevels, OnlyTheLatestRequestCompletes) {
    world().Scenes().SetLoadLatencyFrames(2);
    SceneBasedGameLevels levels(provider, &world());
    levels.Initialize();

    // One scene open: both loads go ahead, only the second reports; the
    // first is unloaded when it lands.
    game->LoadLevel();
    // Moved between the two requests so that they ask for different levels, 1 and 2, and the log
    // can tell them apart.
    provider->MoveNext();
    game->LoadLevel();
    // Both loads land after 2 frames; the unload of Level1 starts only then and takes the other 2.
    Step(4);
    EXPECT_EQ(Count("state LevelLoadingComplete"), 1);
    EXPECT_EQ(Scenes(), (Strings{"Test", "Level2"}));
    EXPECT_EQ(log, (Strings{"state LoadingLevel", "state LoadingLevel", "loaded Level1", "loaded Level2",
                            "state LevelLoadingComplete", "unloaded Level1"}));

    // Two open: a request made while the older one waits for its unload
    // abandons it; its unload still happens.
    log.clear();
    game->LoadLevel();
    // Half of the latency of 2, so the older request is still waiting for its unload when the next
    // one arrives.
    Step(1);
    game->LoadLevel();
    Step(8);
    EXPECT_EQ(Count("state LevelLoadingComplete"), 1);
    // A single load shows that the abandoned request never began its own; otherwise Level2 would
    // be loaded twice.
    EXPECT_EQ(Count("loaded Level2"), 1);
}

// An abandoned load still lands; it must not stay beside the level that the
// newer request loads, also when both are the same level.
TEST_F(ToolboxSceneBasedGameLevels, AnAbandonedLoadLeavesNoSecondLevelScene) {
    world().Scenes().SetLoadLatencyFrames(2);
    SceneBasedGameLevels levels(provider, &world());
    levels.Initialize();
    game->LoadLevel();
    game->LoadLevel();  // the same level again, in the same frame
    Step(4);
    EXPECT_EQ(Scenes(), (Strings{"Test", "Level1"}));
    EXPECT_EQ(Count("state LevelLoadingComplete"), 1);
    // Two copies of Level1 were loaded and one was unloaded, so the name alone is not enough to
    // tell which request a scene belongs to.
    EXPECT_EQ(Count("unloaded Level1"), 1);

    // A request made after an abandoned load landed, before its unload ran,
    // waits for that unload and then replaces the level behind it.
    world().Scenes().UnloadSceneAsync(1);
    // Lets the unload finish, so that the following requests start with "Test" alone and need not
    // wait.
    Step(2);
    log.clear();
    game->LoadLevel();  // Level1, abandoned by the next request
    provider->MoveNext();
    game->LoadLevel();  // Level2
    Step(2);            // both land: Level2 completes, Level1's unload is on its way
    ASSERT_EQ(Scenes(), (Strings{"Test", "Level1", "Level2"}));
    provider->MoveNext();
    game->LoadLevel();  // Level3: Level1 stands at position 1, Level2 behind it
    // Needs up to three stages of 2 frames each: the end of Level1's unload, the unload of Level2
    // and the load of Level3.
    Step(8);
    EXPECT_EQ(Scenes(), (Strings{"Test", "Level3"}));
    EXPECT_EQ(log, (Strings{"state LoadingLevel", "state LoadingLevel", "loaded Level1", "loaded Level2",
                            "state LevelLoadingComplete", "state LoadingLevel", "unloaded Level1",
                            "unloaded Level2", "loaded Level3", "state LevelLoadingComplete"}));
}

TEST_F(ToolboxSceneBasedGameLevels, ALoadLandingAfterTheSequenceWentIsLeftAlone) {
    world().Scenes().SetLoadLatencyFrames(2);
    {
        // Lives only inside this block. It is destroyed with both loads still pending, so nothing
        // remains to unload the extra scene or report completion.
        SceneBasedGameLevels levels(provider, &world());
        levels.Initialize();
        game->LoadLevel();
        game->LoadLevel();
    }
    Step(4);
    EXPECT_EQ(Scenes(), (Strings{"Test", "Level1", "Level1"}));
    EXPECT_EQ(Count("state LevelLoadingComplete"), 0);
}

TEST_F(ToolboxSceneBasedGameLevels, NeverUnloadsTheFirstSceneInPlaceOfTheSecond) {
    // Two scenes outside the build list: both have build index -1.
    world().Scenes().CreateScene("Tools");
    SceneBasedGameLevels levels(provider, &world());
    levels.Initialize();
    // Has to exist before the request, since it collects the error logged while the request is
    // handled.
    eng::log::Capture capture;
    game->LoadLevel();
    Step();
    // "Tools" stays open and the level still loads: an unload that is refused does not stop the
    // request.
    EXPECT_EQ(Scenes(), (Strings{"Test", "Tools", "Level1"}));
    EXPECT_TRUE(capture.Contains(eng::log::Level::Error, "not unloading scene 'Tools'"));
    EXPECT_EQ(Count("state LevelLoadingComplete"), 1);
}

TEST_F(ToolboxSceneBasedGameLevels, EveryWinMovesTheProviderOnce) {
    SceneBasedGameLevels levels(provider, &world());
    // The sequence does not listen before Initialize, so this win must leave the index at 1.
    game->WinGame();
    EXPECT_EQ(levels.CurrentSceneIndex(), 1) << "not initialized yet";
    levels.Initialize();
    game->WinGame();
    game->WinGame();
    // Two wins move 1 to 3; the third below wraps to 1 because 4 is excluded.
    EXPECT_EQ(levels.CurrentSceneIndex(), 3);
    game->WinGame();
    EXPECT_EQ(levels.CurrentSceneIndex(), 1);

    // The provider is read afresh at every event.
    auto clamped = std::make_shared<ClampedIndexProvider>(2, 3);
    levels.SetIndexProvider(clamped);
    game->WinGame();
    EXPECT_EQ(clamped->Current(), 3);
    // The replaced provider must no longer move, so it keeps the 1 it had reached.
    EXPECT_EQ(provider->Current(), 1);
}

TEST_F(ToolboxSceneBasedGameLevels, MissingServicesFailWithTheirNames) {
    // Removes the services that SetUp registered, so that each missing one can be tested.
    eng::AppContext::ResetForTests();
    try {
        SceneBasedGameLevels levels(provider, &world());
        FAIL() << "constructed without an EventBus";
    } catch (const KeyNotFoundError& e) {
        EXPECT_NE(std::string(e.what()).find("Service type not found: "), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find("EventBus"), std::string::npos) << e.what();
    }

    ServiceLocator::AddService<EventBus>(bus);
    SceneBasedGameLevels levels(provider, &world());
    levels.Initialize();
    // Can raise events on the bus but is not in the ServiceLocator. The request therefore starts,
    // and the lookup of Game fails only on completion, inside Step.
    Game unregistered;
    unregistered.LoadLevel();
    try {
        Step();
        FAIL() << "completed a load without a Game";
    } catch (const KeyNotFoundError& e) {
        EXPECT_NE(std::string(e.what()).find("Game"), std::string::npos) << e.what();
    }
}

}  // namespace
}  // namespace toolbox

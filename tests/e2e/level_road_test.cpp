// Level01 played from the menu to the battle's end as a player would: the
// finger taps to play, the joystick steers the hole onto items, the soldiers
// collected are placed by taps on the player's ground, and the battle runs
// out on the simulated clock.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/world.h"
#include "engine/input/touch.h"
#include "engine/log/log.h"
#include "engine/render/camera.h"
#include "game/items/item_events.h"
#include "game/levels/vorla_scene_based_game_levels.h"
#include "game/phases/game_phase_manager.h"
#include "game/upgrades/player_money.h"
#include "toolbox/config/service_locator.h"
#include "toolbox/events/event_bus.h"
#include "toolbox/state/game.h"
#include "tests/e2e/play_support.h"
#include "tests/support/game_session.h"

namespace {

namespace fs = std::filesystem;
using toolbox::GameState;
using toolbox::ServiceLocator;
constexpr float kDt = 1.0f / 60.0f;

// Boots one game world and records its states, phases and swallowed items in the order they
// arrive, so that the test can check the whole road afterwards and not only the moment it looks
// at.
class LevelRoad : public ::testing::Test {
protected:
    void SetUp() override {
        world = session.MakeWorld();
        ASSERT_TRUE(world);
        // The hook runs during Boot, at a point where the services can be looked up but no scene
        // has loaded, so the steps made by the first load are recorded too.
        world->AddStartupHook(eng::StartupStage::BeforeFirstScene, [this] {
            subscriptions.push_back(ServiceLocator::GetService<toolbox::Game>()->ObserveState().Subscribe(
                [this](const GameState& s) { states.push_back(s); }));
            subscriptions.push_back(ServiceLocator::GetService<game::GamePhaseManager>()->ObservePhase().Subscribe(
                [this](const game::Phase& p) { phases.push_back(p); }));
            subscriptions.push_back(ServiceLocator::GetService<toolbox::EventBus>()
                                        ->AsObservable<game::ItemSwallowedEvent>()
                                        .Subscribe([this](const game::ItemSwallowedEvent&) { ++swallowed; }));
        });
    }
    // The callbacks write to this fixture and hang on services of the world, so they are disposed
    // of while the world still exists.
    void TearDown() override {
        for (auto& s : subscriptions) s->Dispose();
        world.reset();
    }

    void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i) world->Frame(kDt);
    }
    // The condition is checked before each frame and once more after the last, so a change made by
    // the final frame still counts. `each` runs only before frames that are really stepped. At 60
    // frames a second a limit of 600 is ten seconds of game time.
    bool StepUntil(const std::function<bool()>& done, int maxFrames, const std::function<void()>& each = {}) {
        for (int i = 0; i < maxFrames; ++i) {
            if (done()) return true;
            if (each) each();
            Step();
        }
        return done();
    }
    GameState State() { return ServiceLocator::GetService<toolbox::Game>()->CurrentState(); }
    game::Phase Phase() { return ServiceLocator::GetService<game::GamePhaseManager>()->CurrentPhase(); }
    int Money() { return ServiceLocator::GetService<game::PlayerMoney>()->CurrentMoney(); }

    // A finger's touch and lift at a screen point, a frame apart.
    void Tap(glm::vec2 at) {
        auto& touch = world->GetModule<eng::input::Touch>();
        touch.InjectDown(0, at.x, at.y);
        Step();
        touch.InjectUp(0, at.x, at.y);
        Step();
    }
    bool Click(const std::string& name) { return game::test::Click(*world, name); }

    game::test::GameSession session{11, "holearmy-e2e-level-road"};
    std::unique_ptr<eng::World> world;
    std::vector<eng::DisposablePtr> subscriptions;
    std::vector<GameState> states;
    std::vector<game::Phase> phases;
    int swallowed = 0;
};

TEST_F(LevelRoad, Level01FromTapToPlayToTheBattlesEnd) {
    // Set up before Boot, so the checks for errors and warnings at the end cover the startup as
    // well.
    eng::log::Capture capture;
    ASSERT_TRUE(world->Boot());
    ASSERT_TRUE(StepUntil([&] { return State() == GameState::MainMenu; }, 600));
    Step();
    ASSERT_EQ(world->Scenes().ActiveSceneName(), "Level01");
    const int moneyBefore = Money();

    Tap({360.0f, 580.0f});  // the tap-to-play button's centre
    ASSERT_EQ(State(), GameState::InGame);
    ASSERT_EQ(Phase(), game::Phase::Collect);

    // The steering is worked out anew before every frame, since the nearest item changes as the
    // hole moves and swallows. The phase has 60 seconds of game time to end by itself.
    ASSERT_TRUE(StepUntil([&] { return Phase() != game::Phase::Collect; }, 60 * 60,
                          [&] { game::test::SteerToNearestItem(*world); }));
    EXPECT_GE(swallowed, 1);
    ASSERT_TRUE(StepUntil([&] { return Phase() == game::Phase::Drawing; }, 600)) << static_cast<int>(Phase());
    Step(90);  // the screen slides in and the camera blends to the arena

    // Every kind collected has its button; each is picked and its soldiers tapped onto the ground.
    eng::render::Camera* camera = eng::render::Camera::Main(*world);
    ASSERT_NE(camera, nullptr);
    // The candidates are a grid of 23 by 13 ground points, at most 299, less those hidden by
    // buttons or within 30 pixels of the sides. A soldier takes a tap of its own, so there must be
    // at least as many spots as items swallowed.
    const std::vector<glm::vec2> spots = game::test::PlayerGroundSpots(*camera, 30.0f);
    ASSERT_GE(spots.size(), static_cast<std::size_t>(swallowed));
    std::size_t spot = 0;
    for (const char* kind : {"MeleeButton", "ArcherButton", "BomberButton"}) {
        // A kind without a button was not collected, which is no failure.
        if (!world->FindObjectByName(kind)) continue;
        ASSERT_TRUE(Click(kind)) << kind;
        Step();
        // Tapping goes on until the kind's button is no longer found. `spot` is not reset between
        // kinds, so no point is tapped twice.
        while (world->FindObjectByName(kind) && spot < spots.size()) {
            Tap(spots[spot++]);
            Step(2);
        }
    }
    const std::size_t placed = game::test::PlayerSoldiers(*world).size();
    EXPECT_GE(placed, 1u);
    EXPECT_GE(placed, static_cast<std::size_t>(swallowed)) << "every soldier collected was placed";

    ASSERT_TRUE(Click("StartBattle"));
    Step();
    EXPECT_EQ(Phase(), game::Phase::Attack);
    ASSERT_TRUE(StepUntil([&] { return State() == GameState::Success || State() == GameState::Fail; }, 60 * 120));
    // Half a second more, so that a second outcome arriving late would show in the count below.
    Step(30);
    const GameState outcome = State();
    EXPECT_EQ(Phase(), game::Phase::AttackEnded);

    // The road, each phase once.
    std::vector<game::Phase> road;
    // None is left out, as it is not a step of the road.
    for (game::Phase p : phases)
        if (p != game::Phase::None) road.push_back(p);
    EXPECT_EQ(road, (std::vector<game::Phase>{game::Phase::Collect, game::Phase::CollectEnded, game::Phase::Drawing,
                                              game::Phase::Attack, game::Phase::AttackEnded}));
    EXPECT_EQ(std::count_if(states.begin(), states.end(),
                            [](GameState s) { return s == GameState::Success || s == GameState::Fail; }),
              1);

    // The battle may go either way. The button to click, the next scene and the saved level index
    // all follow from the outcome; only a win must bring money.
    const bool won = outcome == GameState::Success;
    if (won) {
        EXPECT_GT(Money(), moneyBefore);
    }
    ASSERT_TRUE(Click(won ? "NextLevel" : "Retry"));
    ASSERT_TRUE(StepUntil([&] { return State() == GameState::MainMenu; }, 600));
    EXPECT_EQ(world->Scenes().ActiveSceneName(), won ? "Level02" : "Level01");
    // What the load saved is in the file a next run starts from.
    eng::save::ISaveStore& saved = session.Store();
    EXPECT_TRUE(fs::exists(session.SavePath()));
    // The fallback 0 is neither of the expected values, so a missing key fails here instead of
    // passing by chance.
    EXPECT_EQ(saved.LoadInt("LevelIndex", 0), won ? 2 : 1);
    EXPECT_EQ(saved.LoadInt("Money", -1), Money());
    EXPECT_EQ(capture.Count(eng::log::Level::Error), 0);
    EXPECT_EQ(capture.Count(eng::log::Level::Warning), 0);
    EXPECT_EQ(session.Failures(), std::vector<std::string>{});
}

}  // namespace

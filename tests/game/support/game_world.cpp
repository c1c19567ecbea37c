/*
 * Builds and drives a complete game for tests, with saves held in memory. The constructor starts
 * from a reset application context, registers the classes, installs the save store and only then
 * creates the world. The destructor undoes this in reverse: subscription, world, context.
 */
#include "tests/game/support/game_world.h"

#include "engine/core/app_context.h"
#include "game/app/game_classes.h"
#include "game/config/save_store.h"
#include "tests/support/game_session.h"
#include "toolbox/state/game.h"

namespace game::test {

GameWorld::GameWorld(eng::save::Rows saved, std::string assetsRoot) {
    eng::AppContext::ResetForTests();
    eng::AppContext& app = eng::AppContext::Get();
    if (!assetsRoot.empty()) app.SetAssetsRoot(assetsRoot);
    RegisterGameClasses(app);
    store_ = std::make_unique<eng::save::MemorySaveStore>(std::move(saved));
    UseSaveStore(store_.get());
    world_ = std::make_unique<eng::World>();
    EXPECT_TRUE(SetUpGameWorld(*world_));
    // Added after SetUpGameWorld, so it runs behind the game's own hooks for this stage. Without a
    // Game service no states are recorded.
    world_->AddStartupHook(eng::StartupStage::BeforeFirstScene, [this] {
        if (!toolbox::ServiceLocator::HasService<toolbox::Game>()) return;
        stateSubscription_ = Service<toolbox::Game>()->ObserveState().Subscribe(
            [this](const toolbox::GameState& s) { states_.push_back(s); });
    });
}

GameWorld::~GameWorld() {
    if (stateSubscription_) stateSubscription_->Dispose();
    world_.reset();
    eng::AppContext::ResetForTests();
}

bool GameWorld::Boot() { return world_->Boot(); }

void GameWorld::Step(int frames, float dt) {
    for (int i = 0; i < frames; ++i) world_->Frame(dt);
}

// The condition is tested before each frame and once more after the last, so a condition that
// already holds costs no frame.
bool GameWorld::StepUntil(const std::function<bool()>& pred, int maxFrames) {
    for (int i = 0; i < maxFrames; ++i) {
        if (pred()) return true;
        Step();
    }
    return pred();
}

bool GameWorld::BootToMenu() {
    if (!Boot()) return false;
    return StepUntil([this] {
        auto game = Service<toolbox::Game>();
        return game && game->CurrentState() == toolbox::GameState::MainMenu;
    });
}

}  // namespace game::test

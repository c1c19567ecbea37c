/*
 * Drives scene loading from game state events. The constructor only offers the object for
 * initialization; Initialize then adds the subscriptions that advance the index and start loads. A
 * load request first unloads the second scene if there is one, then replaces what is loaded and
 * reports completion to the game. Each step holds its request weakly, so a newer request silences
 * the older one's callbacks.
 */
#include "game/levels/vorla_scene_based_game_levels.h"

#include <stdexcept>

#include "engine/core/world.h"
#include "toolbox/config/service_locator.h"
#include "toolbox/events/event_bus.h"
#include "toolbox/levels/index_provider.h"
#include "toolbox/state/game.h"
#include "toolbox/state/lifecycle_events.h"

namespace game {
namespace {

eng::World& RunningWorld() {
    eng::World* world = eng::World::Current();
    if (!world) throw std::logic_error("VorlaSceneBasedGameLevels: no world is running");
    return *world;
}

}  // namespace

VorlaSceneBasedGameLevels::VorlaSceneBasedGameLevels(std::shared_ptr<toolbox::IndexProvider> indexProvider)
    : indexProvider_(std::move(indexProvider)) {
    subscriptions_.Add(toolbox::RequireEventBus().AsObservable<toolbox::BeforeInitializeEvent>().Subscribe(
        [this](const toolbox::BeforeInitializeEvent& e) { e.Initializables().push_back(this); }));
}

// A service lives for the run; one that goes earlier (tests) leaves nothing behind.
VorlaSceneBasedGameLevels::~VorlaSceneBasedGameLevels() { subscriptions_.Dispose(); }

int VorlaSceneBasedGameLevels::CurrentSceneIndex() const {
    if (!indexProvider_) throw std::logic_error("VorlaSceneBasedGameLevels: no IndexProvider is set");
    return indexProvider_->Current();
}

// Call it once: every call subscribes again, and a second one would move the index twice per
// Success.
eng::task::Task<void> VorlaSceneBasedGameLevels::Initialize() {
    toolbox::EventBus& bus = toolbox::RequireEventBus();
    subscriptions_.Add(bus.AsObservable<toolbox::AfterGameStateChanged>().Subscribe(
        [this](const toolbox::AfterGameStateChanged& e) {
            if (e.NewState != toolbox::GameState::Success) return;
            if (!indexProvider_) throw std::logic_error("VorlaSceneBasedGameLevels: no IndexProvider is set");
            indexProvider_->MoveNext();
        }));
    subscriptions_.Add(bus.AsObservable<toolbox::AfterGameStateChanged>().Subscribe(
        [this](const toolbox::AfterGameStateChanged& e) {
            if (e.NewState == toolbox::GameState::LoadingLevel) StartRequest();
        }));
    return eng::task::CompletedTask();
}

void VorlaSceneBasedGameLevels::StartRequest() {
    // Only request_ owns the token. If A is waiting for an unload when B arrives, A expires here,
    // and when the unload completes only B goes on to load.
    request_ = std::make_shared<Request>();
    std::weak_ptr<Request> request = request_;
    eng::SceneManager& scenes = RunningWorld().Scenes();
    if (scenes.SceneCount() < 2) {
        StartLoad(request);
        return;
    }
    eng::Scene* second = scenes.SceneAt(1);
    // A newer request waits for the unload already on its way instead of asking again.
    if (!unloading_ || unloading_->IsDone() || unloadingScene_ != second) {
        unloading_ = scenes.UnloadSceneAsync(second->BuildIndex());
        unloadingScene_ = second;
    }
    eng::AsyncOperationPtr unload = unloading_;
    // Testing the token before using this also covers destruction, because the token dies with the
    // object that owns it.
    unload->OnCompleted([this, request] {
        if (!request.expired()) StartLoad(request);
    });
}

void VorlaSceneBasedGameLevels::StartLoad(const std::weak_ptr<Request>& request) {
    // The index is read when the load starts, not when it was requested, so a move during the
    // unload counts.
    const int index = CurrentSceneIndex();
    auto load = RunningWorld().Scenes().LoadSceneAsync(index, eng::LoadMode::Replace);
    // An outdated load still runs to its end but is not reported to the game.
    load->OnCompleted([request] {
        if (request.expired()) return;
        toolbox::ServiceLocator::RequireService<toolbox::Game>()->CompleteLevelLoading();
    });
}

}  // namespace game

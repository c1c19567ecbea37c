#include "toolbox/levels/scene_based_game_levels.h"

#include <stdexcept>

#include "engine/core/scene.h"
#include "engine/core/world.h"
#include "engine/log/log.h"
#include "toolbox/config/service_locator.h"
#include "toolbox/events/event_bus.h"
#include "toolbox/levels/index_provider.h"
#include "toolbox/state/game.h"
#include "toolbox/state/lifecycle_events.h"

namespace toolbox {

SceneBasedGameLevels::SceneBasedGameLevels(std::shared_ptr<IndexProvider> indexProvider, eng::World* world)
    : indexProvider_(std::move(indexProvider)), world_(world) {
    subscriptions_.Add(RequireEventBus().AsObservable<BeforeInitializeEvent>().Subscribe(
        [this](const BeforeInitializeEvent& e) { e.Initializables().push_back(this); }));
}

// A service lives for the run; going earlier (tests) must leave nothing
// behind that calls into it.
SceneBasedGameLevels::~SceneBasedGameLevels() {
    subscriptions_.Dispose();
}

int SceneBasedGameLevels::CurrentSceneIndex() const {
    if (!indexProvider_) throw std::logic_error("SceneBasedGameLevels: no IndexProvider is set");
    return indexProvider_->Current();
}

eng::task::Task<void> SceneBasedGameLevels::Initialize() {
    subscriptions_.Add(RequireEventBus().AsObservable<AfterGameStateChanged>().Subscribe(
        [this](const AfterGameStateChanged& e) {
            if (e.NewState == GameState::Success) {
                if (!indexProvider_) throw std::logic_error("SceneBasedGameLevels: no IndexProvider is set");
                indexProvider_->MoveNext();
            }
        }));
    subscriptions_.Add(RequireEventBus().AsObservable<AfterGameStateChanged>().Subscribe(
        [this](const AfterGameStateChanged& e) {
            if (e.NewState == GameState::LoadingLevel) StartRequest();
        }));
    return eng::task::CompletedTask();
}

eng::World& SceneBasedGameLevels::GetWorld() const {
    eng::World* world = world_ ? world_ : eng::World::Current();
    if (!world) throw std::logic_error("SceneBasedGameLevels: no world is running");
    return *world;
}

void SceneBasedGameLevels::StartRequest() {
    request_ = std::make_shared<Request>();
    std::weak_ptr<Request> request = request_;
    eng::SceneManager& scenes = GetWorld().Scenes();
    if (scenes.SceneCount() < 2) {
        StartLoad(request);
        return;
    }
    eng::Scene* second = scenes.SceneAt(1);
    // Scenes are unloaded by build index, first match first: when the scene
    // at position 0 shares it, the persistent scene would go instead.
    if (scenes.SceneAt(0)->BuildIndex() == second->BuildIndex()) {
        eng::log::Error(
            "SceneBasedGameLevels: not unloading scene '{}': '{}' before it has the same build index {}",
            second->Name(), scenes.SceneAt(0)->Name(), second->BuildIndex());
        StartLoad(request);
        return;
    }
    if (!unloading_ || unloading_->IsDone() || unloadingScene_ != second) {
        unloading_ = scenes.UnloadSceneAsync(second->BuildIndex());
        unloadingScene_ = second;
    }
    eng::AsyncOperationPtr unload = unloading_;
    unload->OnCompleted([this, request] {
        if (!request.expired()) StartLoad(request);
    });
}

void SceneBasedGameLevels::StartLoad(const std::weak_ptr<Request>& request) {
    if (!indexProvider_) throw std::logic_error("SceneBasedGameLevels: no IndexProvider is set");
    auto load = GetWorld().Scenes().LoadSceneAsync(indexProvider_->Current(), eng::LoadMode::Additive);
    load->OnCompleted([request] {
        if (request.expired()) return;
        ServiceLocator::RequireService<Game>()->CompleteLevelLoading();
    });
}

}  // namespace toolbox

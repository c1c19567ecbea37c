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
    Advance(request_);
}

void SceneBasedGameLevels::Advance(const std::weak_ptr<Request>& request) {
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
        unloadingAbandoned_ = false;
    }
    eng::AsyncOperationPtr unload = unloading_;
    const bool abandoned = unloadingAbandoned_;
    unload->OnCompleted([this, request, abandoned] {
        if (request.expired()) return;
        // An abandoned load's scene stood in front: the level to replace is
        // the one behind it.
        if (abandoned) {
            Advance(request);
        } else {
            StartLoad(request);
        }
    });
}

void SceneBasedGameLevels::StartLoad(const std::weak_ptr<Request>& request) {
    if (!indexProvider_) throw std::logic_error("SceneBasedGameLevels: no IndexProvider is set");
    eng::AsyncOperationPtr load =
        GetWorld().Scenes().LoadSceneAsync(indexProvider_->Current(), eng::LoadMode::Additive);
    std::weak_ptr<eng::AsyncOperation> weakLoad = load;
    std::weak_ptr<const bool> alive = alive_;
    load->OnCompleted([this, request, weakLoad, alive] {
        if (request.expired()) {
            auto landed = weakLoad.lock();
            if (landed && !alive.expired()) UnloadAbandoned(landed->GetScene());
            return;
        }
        ServiceLocator::RequireService<Game>()->CompleteLevelLoading();
    });
}

// A load overtaken by a newer request still lands; left there it would be a
// second level scene beside the one the newer request loads.
void SceneBasedGameLevels::UnloadAbandoned(eng::Scene* scene) {
    if (!scene) return;
    eng::SceneManager& scenes = GetWorld().Scenes();
    // Unloads go by build index, first match first: only when the landed
    // scene is that first match does the unload take it and nothing else.
    eng::Scene* first = nullptr;
    for (eng::Scene* loaded : scenes.LoadedScenes()) {
        if (loaded->BuildIndex() == scene->BuildIndex()) {
            first = loaded;
            break;
        }
    }
    if (first != scene || scenes.SceneCount() < 2) {
        eng::log::Error("SceneBasedGameLevels: cannot unload the abandoned load of scene '{}' (build index {})",
                        scene->Name(), scene->BuildIndex());
        return;
    }
    // A newer request that finds this scene at position 1 waits for this
    // unload instead of asking for a second one.
    unloading_ = scenes.UnloadSceneAsync(scene->BuildIndex());
    unloadingScene_ = scene;
    unloadingAbandoned_ = true;
}

}  // namespace toolbox

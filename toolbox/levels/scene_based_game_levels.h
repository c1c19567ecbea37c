#pragma once
// The toolbox's level sequence: the index provider's current index is the
// build index of the level scene. The layout it keeps is one persistent scene
// at position 0 and one level scene at position 1, replaced at every load.
// Joins Game::Initialize; once initialized it moves the provider on at every
// Success and loads the level at every LoadingLevel, following only the
// latest load request; a load it abandoned is unloaded when it lands.

#include <memory>

#include "engine/core/disposable.h"
#include "engine/core/scene.h"
#include "engine/task/task.h"
#include "toolbox/state/initializable.h"

namespace eng {
class World;
}  // namespace eng

namespace toolbox {

class IndexProvider;

class SceneBasedGameLevels : public IInitializable {
  public:
    // Subscribes to BeforeInitializeEvent on the registered EventBus (fails
    // when there is none). Scenes are those of `world`, else of the world
    // running when a request is made.
    explicit SceneBasedGameLevels(std::shared_ptr<IndexProvider> indexProvider, eng::World* world = nullptr);
    ~SceneBasedGameLevels() override;
    SceneBasedGameLevels(const SceneBasedGameLevels&) = delete;
    SceneBasedGameLevels& operator=(const SceneBasedGameLevels&) = delete;

    // Read afresh at every event.
    const std::shared_ptr<IndexProvider>& GetIndexProvider() const { return indexProvider_; }
    void SetIndexProvider(std::shared_ptr<IndexProvider> provider) { indexProvider_ = std::move(provider); }
    int CurrentSceneIndex() const;

    // Starts following Success and LoadingLevel; already complete.
    eng::task::Task<void> Initialize() override;

  private:
    struct Request {};

    void StartRequest();
    // Unloads the scene at position 1 first, when there is one; then loads.
    void Advance(const std::weak_ptr<Request>& request);
    void StartLoad(const std::weak_ptr<Request>& request);
    void UnloadAbandoned(eng::Scene* scene);
    eng::World& GetWorld() const;

    std::shared_ptr<IndexProvider> indexProvider_;
    eng::World* world_;
    eng::CompositeDisposable subscriptions_;
    // The request being followed; replacing it abandons the older one's waits.
    std::shared_ptr<Request> request_;
    // The unload last started, so that a newer request waits for it instead
    // of asking again for a scene already on its way out.
    eng::AsyncOperationPtr unloading_;
    eng::Scene* unloadingScene_ = nullptr;
    bool unloadingAbandoned_ = false;  // that unload takes away an abandoned load
    // Gone with this object: a load landing later leaves its scene alone.
    std::shared_ptr<const bool> alive_ = std::make_shared<const bool>(true);
};

}  // namespace toolbox

#pragma once
// The game's level sequence: loads the scene whose build index is the index
// provider's current value, in place of every loaded scene, whenever the
// state becomes LoadingLevel (following only the latest request), reports
// the load with Game::CompleteLevelLoading, and moves to the next index on
// every Success.

#include <memory>

#include "engine/core/disposable.h"
#include "engine/core/scene.h"
#include "toolbox/state/initializable.h"

namespace toolbox {
class IndexProvider;
}  // namespace toolbox

namespace game {

class VorlaSceneBasedGameLevels : public toolbox::IInitializable {
public:
    // Joins Game::Initialize through BeforeInitializeEvent.
    explicit VorlaSceneBasedGameLevels(std::shared_ptr<toolbox::IndexProvider> indexProvider);
    ~VorlaSceneBasedGameLevels() override;
    VorlaSceneBasedGameLevels(const VorlaSceneBasedGameLevels&) = delete;
    VorlaSceneBasedGameLevels& operator=(const VorlaSceneBasedGameLevels&) = delete;

    const std::shared_ptr<toolbox::IndexProvider>& IndexProvider() const { return indexProvider_; }
    void SetIndexProvider(std::shared_ptr<toolbox::IndexProvider> provider) { indexProvider_ = std::move(provider); }
    int CurrentSceneIndex() const;

    // Starts following Success and LoadingLevel; already complete.
    eng::task::Task<void> Initialize() override;

private:
    struct Request {};

    void StartRequest();
    void StartLoad(const std::weak_ptr<Request>& request);

    std::shared_ptr<toolbox::IndexProvider> indexProvider_;
    eng::CompositeDisposable subscriptions_;
    std::shared_ptr<Request> request_;  // the request followed; replacing it drops the older one
    eng::AsyncOperationPtr unloading_;
    eng::Scene* unloadingScene_ = nullptr;
};

}  // namespace game

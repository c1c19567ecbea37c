#pragma once
// The start-up configuration: a data asset (class "AppConfig", loaded from
// the resources under the name "AppConfig") and the start-up sequence it runs.
// A game derives from it and overrides the custom steps to register its own
// services.

#include <memory>
#include <string>

#include "engine/assets/data_asset.h"
#include "engine/core/disposable.h"
#include "engine/task/task.h"

namespace eng {
class AppContext;
class World;
}  // namespace eng

namespace toolbox {

class EventBus;
class Game;
class IPersistency;

class AppConfig : public eng::DataAsset {
public:
    ~AppConfig() override;

    // The scene whose activation starts Game::Initialize; empty on a blank asset.
    std::string FirstSceneName;

    void Describe(eng::FieldVisitor& v) override;

    // Registers Game, IPersistency and EventBus, in that order, then starts
    // the custom step without waiting for it.
    void ConfigureAfterAssembliesLoaded();
    // Starts, and returns at once: the custom step, then the wait (one test
    // per frame) for the active scene named FirstSceneName, then
    // Game::Initialize. Nothing awaits it; a failure goes to the
    // unobserved-failure handler.
    void ConfigureAfterSceneLoaded();

protected:
    virtual std::shared_ptr<Game> CreateGame();
    virtual std::shared_ptr<IPersistency> CreatePersistency();
    virtual std::shared_ptr<EventBus> CreateEventBus();
    // Called with the base services registered, before the first scene's
    // objects exist; its task is dropped.
    virtual eng::task::Task<void> CustomConfigureAfterAssembliesLoaded();
    // Called once the first scene's objects exist; awaited before the wait
    // for the first scene begins.
    virtual eng::task::Task<void> CustomConfigureAfterSceneLoaded();

private:
    eng::task::Task<void> RunAfterSceneLoaded(eng::World& world);

    eng::Lifetime lifetime_;  // ends the start-up chain if this goes first
};

// Registers the configuration classes (AppConfig) with the class registry,
// and the toolbox's event callback and lifecycle event types it boots with.
void RegisterConfigClasses(eng::AppContext& app);

}  // namespace toolbox

/*
 * Runs the start-up in two steps. The first registers the base services; the second runs a
 * coroutine that waits for the configured first scene and then initializes the Game. Both call
 * overridable hooks, and the services pass through the ServiceLocator, so the second step relies
 * on the first having run.
 */
#include "toolbox/config/app_config.h"

#include <stdexcept>

#include "engine/assets/fields.h"
#include "engine/core/app_context.h"
#include "engine/core/world.h"
#include "engine/task/frame_awaits.h"
#include "toolbox/config/service_locator.h"
#include "toolbox/events/event_bus.h"
#include "toolbox/events/event_callback.h"
#include "toolbox/persistence/preferences_persistency.h"
#include "toolbox/state/game.h"
#include "toolbox/state/lifecycle_events.h"

namespace toolbox {

// Ends a waiting chain while FirstSceneName, which its predicate reads, still exists.
AppConfig::~AppConfig() { lifetime_.Dispose(); }

void AppConfig::Describe(eng::FieldVisitor& v) {
    eng::DataAsset::Describe(v);
    v.Field("FirstSceneName", FirstSceneName);
}

std::shared_ptr<Game> AppConfig::CreateGame() { return std::make_shared<Game>(); }
std::shared_ptr<IPersistency> AppConfig::CreatePersistency() { return std::make_shared<PreferencesPersistency>(); }
std::shared_ptr<EventBus> AppConfig::CreateEventBus() { return std::make_shared<EventBus>(); }
eng::task::Task<void> AppConfig::CustomConfigureAfterAssembliesLoaded() { return eng::task::CompletedTask(); }
eng::task::Task<void> AppConfig::CustomConfigureAfterSceneLoaded() { return eng::task::CompletedTask(); }

void AppConfig::ConfigureAfterAssembliesLoaded() {
    // AddService throws on a type that is already registered, so a second run in the same
    // application context fails here. A null from an overridden factory is accepted and kept as an
    // empty entry.
    ServiceLocator::AddService<Game>(CreateGame());
    ServiceLocator::AddService<IPersistency>(CreatePersistency());
    ServiceLocator::AddService<EventBus>(CreateEventBus());
    CustomConfigureAfterAssembliesLoaded();
}

void AppConfig::ConfigureAfterSceneLoaded() {
    eng::World* world = eng::World::Current();
    if (world == nullptr) throw std::logic_error("AppConfig::ConfigureAfterSceneLoaded: no world is running");
    RunAfterSceneLoaded(*world);
}

eng::task::Task<void> AppConfig::RunAfterSceneLoaded(eng::World& world) {
    // The predicate reads this configuration: the chain ends with it.
    co_await eng::task::TieTo(lifetime_);
    co_await CustomConfigureAfterSceneLoaded();
    // Read afresh at every test; exact, case-sensitive comparison.
    // The lambda is named first: a capturing lambda inside a co_await
    // expression miscompiles with g++ 12.
    auto firstSceneIsActive = [this, &world] { return world.Scenes().ActiveSceneName() == FirstSceneName; };
    auto wait = eng::task::WaitUntil(firstSceneIsActive, &world);
    co_await wait;
    // Looked up only after the wait. An empty Game entry fails here with an error that names the
    // service.
    ServiceLocator::RequireService<Game>()->Initialize();
}

void RegisterConfigClasses(eng::AppContext& app) {
    app.Classes().Register<AppConfig, eng::DataAsset>("AppConfig");
    RegisterEventsClasses(app);
    RegisterLifecycleEventTypes();
}

}  // namespace toolbox

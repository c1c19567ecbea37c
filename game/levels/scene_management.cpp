/*
 * Watches the event bus for finished level loads and calls MainMenu on the game for the later
 * ones. The subscription lasts as long as the object.
 */
#include "game/levels/scene_management.h"

#include "toolbox/config/service_locator.h"
#include "toolbox/events/event_bus.h"
#include "toolbox/state/game.h"
#include "toolbox/state/lifecycle_events.h"

namespace game {

SceneManagement::SceneManagement() : game_(toolbox::ServiceLocator::RequireService<toolbox::Game>()) {
    // Skip comes after Where, so it counts finished loads, not state changes: of three loads, the
    // second and third call MainMenu.
    subscription_ = toolbox::RequireEventBus()
                        .AsObservable<toolbox::AfterGameStateChanged>()
                        .Where([](const toolbox::AfterGameStateChanged& e) {
                            return e.NewState == toolbox::GameState::LevelLoadingComplete;
                        })
                        .Skip(1)
                        .Subscribe([this](const toolbox::AfterGameStateChanged&) { game_->MainMenu(); });
}

SceneManagement::~SceneManagement() {
    if (subscription_) subscription_->Dispose();
}

}  // namespace game

#include "toolbox/state/game.h"

#include "toolbox/events/event_bus.h"
#include "toolbox/events/event_types.h"
#include "toolbox/state/lifecycle_events.h"

namespace toolbox {

Game::Game() = default;
Game::~Game() = default;

EventBus& Game::GetEventBus() const { return RequireEventBus(); }

void Game::SetState(GameState stateType) {
    const GameState oldState = CurrentState();
    GetEventBus().Raise(BeforeGameStateChanged(this));
    SetCurrentState(stateType);
    // Read afresh: an observer may have moved the state on meanwhile.
    GetEventBus().Raise(AfterGameStateChanged(this, oldState, CurrentState()));
}

void RegisterLifecycleEventTypes() {
    EventTypes::Register<BeforeGameStateChanged>();
    EventTypes::Register<AfterGameStateChanged>();
    EventTypes::Register<BeforeInitializeEvent>();
    EventTypes::Register<AfterInitializeEvent>();
}

}  // namespace toolbox

#pragma once
// The game-state machine: the one place where the coarse state changes.
// Every assignment is announced on the event bus before and after; the state
// itself is a reactive value that reports only real changes.

#include "engine/rx/observable.h"
#include "engine/rx/reactive_property.h"
#include "engine/task/task.h"
#include "toolbox/events/event.h"
#include "toolbox/state/game_state.h"

namespace toolbox {

class EventBus;

class Game : public IEventSender {
public:
    Game();
    ~Game() override;
    Game(const Game&) = delete;
    Game& operator=(const Game&) = delete;

    // The current state at once, then every change.
    eng::rx::Observable<GameState> ObserveState() const { return state.AsObservable(); }
    GameState CurrentState() const { return state.Value(); }

    void MainMenu() { SetState(GameState::MainMenu); }
    void LoadLevel() { SetState(GameState::LoadingLevel); }
    void CompleteLevelLoading() { SetState(GameState::LevelLoadingComplete); }
    void StartGame() { SetState(GameState::InGame); }
    void WinGame() { SetState(GameState::Success); }
    void LoseGame() { SetState(GameState::Fail); }

    // The start-up handshake with every IInitializable, then the first level
    // load, then the main menu. Called once by the start-up chain.
    void Initialize();

protected:
    virtual void SetState(GameState stateType);

private:
    // Steps after the initializations were started: wait for them, announce,
    // load the first level, and go to the menu once it has loaded.
    eng::task::Task<void> FinishInitialization(eng::task::Task<void> initializations);
    void SetCurrentState(GameState value) { state.SetValue(value); }
    // Looked up at every use, like any caller may.
    EventBus& GetEventBus() const;

    eng::rx::ReactiveProperty<GameState> state{GameState::Initializing};
};

}  // namespace toolbox

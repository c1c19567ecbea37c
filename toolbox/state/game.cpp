#include "toolbox/state/game.h"

#include "toolbox/events/event_bus.h"
#include "toolbox/events/event_types.h"
#include "toolbox/state/initializable.h"
#include "toolbox/state/lifecycle_events.h"

#include <memory>
#include <vector>

#include "engine/core/disposable.h"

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

void Game::Initialize() {
    SetState(GameState::Initializing);

    BeforeInitializeEvent before(this);
    GetEventBus().Raise(before);

    // All started before any is waited for; a call that throws ends the
    // handshake here, in the caller.
    std::vector<eng::task::Task<void>> tasks;
    for (IInitializable* initializable : before.Initializables()) tasks.push_back(initializable->Initialize());

    // Nobody awaits the rest: a later failure goes to the unobserved-failure handler.
    FinishInitialization(eng::task::WhenAll(std::move(tasks)));
}

eng::task::Task<void> Game::FinishInitialization(eng::task::Task<void> initializations) {
    co_await initializations;
    GetEventBus().Raise(AfterInitializeEvent(this));

    // Armed before the level load is asked for, so that a completion reported
    // inside LoadLevel is not missed. The subscription holds the only
    // completion source: if the bus goes away unanswered, this coroutine is
    // let go instead of kept forever.
    auto wait = std::make_shared<eng::SerialDisposable>();
    eng::task::Task<void> levelLoaded;
    {
        eng::task::TaskCompletionSource<void> source;
        levelLoaded = source.GetTask();
        wait->Set(GetEventBus()
                      .AsObservable<AfterGameStateChanged>()
                      .Where([](const AfterGameStateChanged& e) {
                          return e.NewState == GameState::LevelLoadingComplete;
                      })
                      .Subscribe([wait, source](const AfterGameStateChanged&) mutable {
                          wait->Dispose();
                          source.TrySetResult();
                      }));
    }
    // Also ends the wait when this coroutine ends early (a failing LoadLevel).
    struct EndWait {
        std::shared_ptr<eng::SerialDisposable> wait;
        ~EndWait() { wait->Dispose(); }
    } endWait{wait};
    LoadLevel();
    // Resumes inside the delivery of that event.
    co_await levelLoaded;
    MainMenu();
}

void RegisterLifecycleEventTypes() {
    EventTypes::Register<BeforeGameStateChanged>();
    EventTypes::Register<AfterGameStateChanged>();
    EventTypes::Register<BeforeInitializeEvent>();
    EventTypes::Register<AfterInitializeEvent>();
}

}  // namespace toolbox

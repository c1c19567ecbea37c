/*
 * Takes Game from start-up through the initialization handshake and the level load to the main
 * menu. Initialize() raises BeforeInitializeEvent, during which services add themselves to a list,
 * and waits for their tasks before it raises AfterInitializeEvent and starts loading. The first
 * CompleteLevelLoading() after that leads on to the menu. The fixture logs the events in the order
 * they are heard and collects failures of tasks that nobody awaits.
 */
#include <gtest/gtest.h>

#include "engine/core/app_context.h"

#include <exception>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/task/task.h"
#include "engine/text/enum_name.h"
#include "toolbox/config/service_locator.h"
#include "toolbox/events/event_bus.h"
#include "toolbox/state/game.h"
#include "toolbox/state/initializable.h"
#include "toolbox/state/lifecycle_events.h"

namespace toolbox {
namespace {

using Strings = std::vector<std::string>;
std::string Name(GameState s) { return std::string(eng::text::EnumName(s)); }

// A service that joins the handshake the way real ones do.
class FakeInitializable : public IInitializable {
public:
    // The function passed in decides whether Initialize() completes at once, completes later or
    // throws. The object joins a handshake only if it is constructed before Game::Initialize()
    // raises the event.
    FakeInitializable(EventBus& bus, std::function<eng::task::Task<void>()> initialize)
        : initialize_(std::move(initialize)) {
        sub_ = bus.AsObservable<BeforeInitializeEvent>().Subscribe(
            [this](const BeforeInitializeEvent& e) { e.Initializables().push_back(this); });
    }
    // The subscription captures this object, so it must end here, or a later handshake on the same
    // bus would list a destroyed one.
    ~FakeInitializable() override { sub_->Dispose(); }
    eng::task::Task<void> Initialize() override {
        // Counted before the function runs, so a call that throws is counted too.
        ++calls;
        return initialize_();
    }
    int calls = 0;

private:
    std::function<eng::task::Task<void>()> initialize_;
    eng::DisposablePtr sub_;
};

class GameInitializeTest : public ::testing::Test {
protected:
    void SetUp() override {
        eng::AppContext::ResetForTests();
        ServiceLocator::AddService<EventBus>(bus);
        // The handler is shared by the whole process, so the previous one is kept and put back in
        // TearDown().
        previousHandler = eng::task::SetUnobservedFailureHandler([this](std::exception_ptr e) {
            try {
                std::rethrow_exception(e);
            } catch (const std::exception& ex) {
                unobserved.push_back(ex.what());
            }
        });
        // Subscribed before Game starts to listen for the end of the level load, so "bus" hears
        // each event ahead of Game's own reaction to it.
        Record("bus");
    }
    void TearDown() override {
        subs.Dispose();
        eng::task::SetUnobservedFailureHandler(previousHandler);
        eng::AppContext::ResetForTests();
    }

    // The name is put in front of each entry, which lets a test compare listeners that subscribed
    // at different times.
    void Record(const std::string& who) {
        subs.Add(bus->AsObservable<BeforeGameStateChanged>().Subscribe(
            [this, who](const BeforeGameStateChanged&) { log.push_back(who + " before"); }));
        subs.Add(bus->AsObservable<AfterGameStateChanged>().Subscribe([this, who](const AfterGameStateChanged& e) {
            log.push_back(who + " after " + Name(e.OldState) + ">" + Name(e.NewState));
        }));
        subs.Add(bus->AsObservable<BeforeInitializeEvent>().Subscribe(
            [this, who](const BeforeInitializeEvent&) { log.push_back(who + " BeforeInitialize"); }));
        subs.Add(bus->AsObservable<AfterInitializeEvent>().Subscribe(
            [this, who](const AfterInitializeEvent&) { log.push_back(who + " AfterInitialize"); }));
    }

    std::shared_ptr<EventBus> bus = std::make_shared<EventBus>();
    // Constructed before SetUp() registers the bus, so the constructor of Game must not need that
    // service.
    Game game;
    eng::CompositeDisposable subs;
    Strings log;
    Strings unobserved;
    eng::task::FailureHandler previousHandler;
};

TEST_F(GameInitializeTest, WithoutInitializablesLoadsAtOnceAndGoesToTheMenuWithinTheCompletion) {
    game.Initialize();
    // The first change is announced from Initializing to Initializing: the starting state is
    // published although nothing differs.
    EXPECT_EQ(log, (Strings{"bus before", "bus after Initializing>Initializing", "bus BeforeInitialize",
                            "bus AfterInitialize", "bus before", "bus after Initializing>LoadingLevel"}));
    EXPECT_EQ(game.CurrentState(), GameState::LoadingLevel);

    // Subscribed after the wait began: hears the menu before the completion.
    Record("late");
    log.clear();
    // Game's own subscription lies between "bus" and "late". On hearing the completion it switches
    // to the menu at once, so the events of that switch run to their end before the completion
    // reaches "late".
    game.CompleteLevelLoading();
    EXPECT_EQ(log, (Strings{"bus before", "late before", "bus after LoadingLevel>LevelLoadingComplete", "bus before",
                            "late before", "bus after LevelLoadingComplete>MainMenu",
                            "late after LevelLoadingComplete>MainMenu", "late after LoadingLevel>LevelLoadingComplete"}));
    EXPECT_EQ(game.CurrentState(), GameState::MainMenu);

    // The wait answers once.
    game.LoadLevel();
    game.CompleteLevelLoading();
    // A second completion stays where it is, as Game no longer waits for one to open the menu.
    EXPECT_EQ(game.CurrentState(), GameState::LevelLoadingComplete);
}

TEST_F(GameInitializeTest, LateInitializationHoldsTheLevelLoadUntilItCompletes) {
    eng::task::TaskCompletionSource<void> slow;
    FakeInitializable ready(*bus, [] { return eng::task::CompletedTask(); });
    // The lambda holds a copy of the source, but both refer to the same task, so setting the
    // result on slow completes it.
    FakeInitializable late(*bus, [slow] { return slow.GetTask(); });

    game.Initialize();
    // Both are called in the same pass, without one waiting for the other; the unfinished task
    // alone holds back the rest.
    EXPECT_EQ(ready.calls, 1);
    EXPECT_EQ(late.calls, 1);
    EXPECT_EQ(log.back(), "bus BeforeInitialize");
    EXPECT_EQ(game.CurrentState(), GameState::Initializing);

    log.clear();
    // The waiting code resumes inside this call, so the log is complete as soon as it returns.
    slow.SetResult();
    EXPECT_EQ(log, (Strings{"bus AfterInitialize", "bus before", "bus after Initializing>LoadingLevel"}));
}

TEST_F(GameInitializeTest, FailingInitializationStopsTheHandshake) {
    struct Case {
        const char* name;
        bool throwsAtCall;
    };
    // An exception thrown by the call itself comes out of Game::Initialize(). A task that fails
    // later has no caller left to tell, so its failure goes to the unobserved handler.
    for (const Case& c : {Case{"call throws", true}, Case{"task fails later", false}}) {
        SCOPED_TRACE(c.name);
        // A new Game for each case, so that both start from Initializing.
        Game fresh;
        eng::task::TaskCompletionSource<void> failing;
        FakeInitializable bad(*bus, [&]() -> eng::task::Task<void> {
            if (c.throwsAtCall) throw std::runtime_error("init failed");
            return failing.GetTask();
        });
        log.clear();
        unobserved.clear();
        if (c.throwsAtCall) {
            EXPECT_THROW(fresh.Initialize(), std::runtime_error);
        } else {
            fresh.Initialize();
            failing.TrySetFailure(std::make_exception_ptr(std::runtime_error("init failed")));
            EXPECT_EQ(unobserved, Strings{"init failed"});
        }
        // Neither AfterInitialize nor a state change may follow a failure.
        EXPECT_EQ(log.back(), "bus BeforeInitialize");
        EXPECT_EQ(fresh.CurrentState(), GameState::Initializing);
    }
}

TEST_F(GameInitializeTest, CompletionReportedInsideTheLoadCallStillReachesTheMenu) {
    subs.Add(game.ObserveState().Subscribe([this](const GameState& s) {
        // Completes the load while the switch to LoadingLevel is still being announced. Game must
        // already be waiting for the completion at that point, or it would miss it and never reach
        // the menu.
        if (s == GameState::LoadingLevel) game.CompleteLevelLoading();
    }));
    game.Initialize();
    EXPECT_EQ(game.CurrentState(), GameState::MainMenu);
}

TEST_F(GameInitializeTest, FailingMenuSwitchGoesToTheUnobservedHandlerNotTheRaiser) {
    game.Initialize();
    subs.Add(bus->AsObservable<BeforeGameStateChanged>().Subscribe([this](const BeforeGameStateChanged&) {
        // Lets the switch to LevelLoadingComplete pass, since the state is still LoadingLevel when
        // that is announced, and throws at the next one, to the menu.
        if (game.CurrentState() == GameState::LevelLoadingComplete) throw std::runtime_error("menu failed");
    }));
    // The caller sees no exception, because the menu switch belongs to the waiting task. The throw
    // comes before the state changes, so it stays at LevelLoadingComplete.
    EXPECT_NO_THROW(game.CompleteLevelLoading());
    EXPECT_EQ(unobserved, Strings{"menu failed"});
    EXPECT_EQ(game.CurrentState(), GameState::LevelLoadingComplete);
}

}  // namespace
}  // namespace toolbox

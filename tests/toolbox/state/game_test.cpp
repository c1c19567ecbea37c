/*
 * Checks how a Game moves between states, who is told and in what order. A state command publishes
 * a before event on the EventBus, assigns the state, lets the state's observers hear it, then
 * publishes an after event carrying the old and new values. The fixture registers a bus with
 * ServiceLocator and writes both channels into one log, so comparing a single vector proves their
 * relative order. Further cases cover a command issued from inside an observer, a handler that
 * throws at each point, and a missing bus, which has to leave the state as it was.
 */
#include "toolbox/state/game.h"

#include <gtest/gtest.h>

#include "engine/core/app_context.h"

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/text/enum_name.h"
#include "toolbox/config/service_locator.h"
#include "toolbox/events/event_bus.h"
#include "toolbox/state/lifecycle_events.h"

namespace toolbox {
namespace {

std::string Name(GameState s) { return std::string(eng::text::EnumName(s)); }

// Records, in order, what the bus and the state's observers hear.
class GameTest : public ::testing::Test {
protected:
    // The reset comes first because it also drops registered services; in the other order the
    // commands would find no bus.
    void SetUp() override {
        eng::AppContext::ResetForTests();
        ServiceLocator::AddService<EventBus>(bus);
    }
    // log is declared after subs and so would be destroyed before it. Disposing here ends the
    // subscriptions while everything their lambdas capture still exists.
    void TearDown() override {
        subs.Dispose();
        eng::AppContext::ResetForTests();
    }

    // The before line reads the state from the game during the event, so it shows the old state
    // only if the event goes out ahead of the assignment. The after line takes both names from the
    // event itself.
    void RecordBus() {
        subs.Add(bus->AsObservable<BeforeGameStateChanged>().Subscribe([this](const BeforeGameStateChanged& e) {
            EXPECT_EQ(e.Sender(), &game);
            log.push_back("before " + Name(game.CurrentState()));
            if (onBefore) onBefore();
        }));
        subs.Add(bus->AsObservable<AfterGameStateChanged>().Subscribe([this](const AfterGameStateChanged& e) {
            EXPECT_EQ(e.Sender(), &game);
            log.push_back("after " + Name(e.OldState) + ">" + Name(e.NewState));
            if (onAfter) onAfter();
        }));
    }
    // Subscribing delivers the current state at once, so a test that wants only later changes
    // clears log after calling this. The line is logged before `also` runs, which keeps the order
    // right when `also` changes the state again.
    void RecordState(const std::string& who, std::function<void(GameState)> also = {}) {
        subs.Add(game.ObserveState().Subscribe([this, who, also](const GameState& s) {
            log.push_back(who + " " + Name(s));
            if (also) also(s);
        }));
    }

    std::shared_ptr<EventBus> bus = std::make_shared<EventBus>();
    Game game;
    eng::CompositeDisposable subs;
    std::vector<std::string> log;
    std::function<void()> onBefore;
    std::function<void()> onAfter;
};

using Strings = std::vector<std::string>;

TEST_F(GameTest, EachCommandSetsItsStateAnnouncedBeforeObserversAndAfter) {
    struct Case {
        void (Game::*command)();
        GameState state;
    };
    const Case cases[] = {{&Game::LoadLevel, GameState::LoadingLevel},
                          {&Game::CompleteLevelLoading, GameState::LevelLoadingComplete},
                          {&Game::MainMenu, GameState::MainMenu},
                          {&Game::StartGame, GameState::InGame},
                          {&Game::WinGame, GameState::Success},
                          {&Game::LoseGame, GameState::Fail}};
    RecordBus();
    RecordState("A");
    RecordState("B");
    EXPECT_EQ(log, (Strings{"A Initializing", "B Initializing"}));

    // One game walks through the whole table, so each row's old state is the one the row before it
    // left: Initializing>LoadingLevel, then LoadingLevel>LevelLoadingComplete, and so on.
    GameState previous = GameState::Initializing;
    for (const Case& c : cases) {
        log.clear();
        (game.*c.command)();
        EXPECT_EQ(game.CurrentState(), c.state);
        const std::string now = Name(c.state);
        EXPECT_EQ(log, (Strings{"before " + Name(previous), "A " + now, "B " + now,
                                "after " + Name(previous) + ">" + now}));
        previous = c.state;
    }
}

TEST_F(GameTest, AssigningTheCurrentStateIsAnnouncedOnTheBusOnly) {
    game.WinGame();
    RecordBus();
    RecordState("A");
    // Drops the "A Success" line that subscribing produced, so an observer call caused by the
    // second WinGame() would stand out.
    log.clear();
    game.WinGame();
    EXPECT_EQ(log, (Strings{"before Success", "after Success>Success"}));
}

TEST_F(GameTest, ObserverMovingTheStateOnIsToldInFullBeforeTheOuterAfter) {
    game.LoadLevel();
    RecordBus();
    RecordState("A", [this](GameState s) {
        if (s == GameState::LevelLoadingComplete) game.MainMenu();
    });
    RecordState("B");
    log.clear();

    // MainMenu() runs inside A's callback, so its before event, observers and after event all
    // finish before this call gets to publish its own after event. That outer event then reports
    // MainMenu as the new state, not the LevelLoadingComplete this call assigned.
    game.CompleteLevelLoading();
    // B is passed over for the stale LevelLoadingComplete: its last value is current.
    EXPECT_EQ(log, (Strings{"before LoadingLevel", "A LevelLoadingComplete", "before LevelLoadingComplete",
                            "A MainMenu", "B MainMenu", "after LevelLoadingComplete>MainMenu",
                            "after LoadingLevel>MainMenu"}));
    EXPECT_EQ(game.CurrentState(), GameState::MainMenu);
}

TEST_F(GameTest, FailuresStopTheAssignmentWhereTheyHappen) {
    enum class Where { Before, Observer, After };
    struct Case {
        Where where;
        GameState stateAfter;
        Strings log;
    };
    // Each row throws from one place and expects the log to end there. Only a failing before
    // handler keeps the old state; once the assignment is made, a later throw does not roll it
    // back.
    const Case cases[] = {
        {Where::Before, GameState::Initializing, {"before Initializing"}},
        {Where::Observer, GameState::InGame, {"before Initializing", "A InGame"}},
        {Where::After, GameState::InGame, {"before Initializing", "A InGame", "B InGame", "after Initializing>InGame"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.where));
        Game fresh;
        eng::CompositeDisposable subs;
        auto fail = [] { throw std::runtime_error("handler failed"); };
        subs.Add(bus->AsObservable<BeforeGameStateChanged>().Subscribe([&](const BeforeGameStateChanged&) {
            log.push_back("before " + Name(fresh.CurrentState()));
            if (c.where == Where::Before) fail();
        }));
        // Holds back the deliveries made on subscribing, which would otherwise fill log and, in
        // the Observer row, throw before StartGame() is reached.
        bool armed = false;
        subs.Add(fresh.ObserveState().Subscribe([&](const GameState& s) {
            if (!armed) return;
            log.push_back("A " + Name(s));
            if (c.where == Where::Observer) fail();
        }));
        subs.Add(fresh.ObserveState().Subscribe([&](const GameState& s) {
            if (armed) log.push_back("B " + Name(s));
        }));
        subs.Add(bus->AsObservable<AfterGameStateChanged>().Subscribe([&](const AfterGameStateChanged& e) {
            log.push_back("after " + Name(e.OldState) + ">" + Name(e.NewState));
            if (c.where == Where::After) fail();
        }));
        // Absent from every expected log: the first two rows never reach the after event, and in
        // the third the throwing handler subscribed ahead of this one stops the delivery.
        subs.Add(bus->AsObservable<AfterGameStateChanged>().Subscribe(
            [&](const AfterGameStateChanged&) { log.push_back("second after"); }));
        armed = true;
        log.clear();

        EXPECT_THROW(fresh.StartGame(), std::runtime_error);
        EXPECT_EQ(fresh.CurrentState(), c.stateAfter);
        EXPECT_EQ(log, c.log);
    }
}

// The bus is looked up before the assignment, so the failure leaves the state at Initializing. The
// reset removes any bus that an earlier test registered.
TEST(GameWithoutBus, FailsBeforeChangingAnything) {
    eng::AppContext::ResetForTests();
    Game game;
    try {
        game.StartGame();
        FAIL() << "no bus registered";
    } catch (const KeyNotFoundError& e) {
        EXPECT_STREQ(e.what(), "Service type not found: EventBus");
    }
    EXPECT_EQ(game.CurrentState(), GameState::Initializing);
}

}  // namespace
}  // namespace toolbox

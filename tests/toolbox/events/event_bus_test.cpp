/*
 * Checks how events reach their subscribers: by exact run-time type, in order of subscription, and
 * with nested raises delivered inside the outer one. It then covers the buffer that replays past
 * events and the table that finds event types by name. The plain bus tests use a bus of their own,
 * while the buffer tests raise on one registered with the service locator, because a buffer takes
 * its bus from there. Handlers write into lists, and the tests compare those lists.
 */
#include "toolbox/events/event_bus.h"

#include <gtest/gtest.h>

#include "engine/core/app_context.h"

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/text/type_name.h"
#include "toolbox/config/service_locator.h"
#include "toolbox/events/event_buffer.h"
#include "toolbox/events/event_types.h"

namespace toolbox {
namespace {

struct Ping : IEvent {
    int value = 0;
    std::shared_ptr<std::vector<int>> shared;
    explicit Ping(int v = 0) : value(v) {}
    IEventSender* Sender() const override { return nullptr; }
};
struct Pong : IEvent {
    IEventSender* Sender() const override { return nullptr; }
};
// A derived event with nothing added, to show that subscribers to Ping do not hear it.
struct LoudPing : Ping {
    using Ping::Ping;
};
// Derives from ValueEvent, so it is delivered as copies. Copying it copies the `shared` pointer,
// not the vector behind it.
struct Tick : ValueEvent {
    int value = 0;
    std::shared_ptr<std::vector<int>> shared;
    explicit Tick(int v = 0) : value(v) {}
    IEventSender* Sender() const override { return nullptr; }
};

class EventBusTest : public ::testing::Test {
protected:
    void SetUp() override { eng::AppContext::ResetForTests(); }
    // The handlers capture the fixture and write to its members, so they are detached before
    // anything else is taken down.
    void TearDown() override {
        subscriptions.Dispose();
        eng::AppContext::ResetForTests();
    }

    template <class T, class F>
    void On(F handler) {
        subscriptions.Add(bus.AsObservable<T>().Subscribe(handler));
    }
    template <class T>
    void Record(const std::string& who) {
        // The name is captured by value, as the handler outlives this call.
        On<T>([this, who](const T&) { log.push_back(who); });
    }

    EventBus bus;
    eng::CompositeDisposable subscriptions;
    std::vector<std::string> log;
};

TEST_F(EventBusTest, SubscribersMatchTheExactRunTimeTypeOnly) {
    // Raising with no subscribers does nothing, and the event is not kept for those who subscribe
    // later.
    bus.Raise(Ping(1));  // nobody listens yet

    Record<Ping>("ping");
    Record<LoudPing>("loud");
    Record<IEvent>("any");
    // This form takes the type at run time and passes the event as a base pointer. A null type, as
    // on the next line, is allowed but matches no event.
    subscriptions.Add(bus.AsObservable(&typeid(Pong)).Subscribe([this](const IEvent*) { log.push_back("pong?"); }));
    subscriptions.Add(bus.AsObservable(nullptr).Subscribe([this](const IEvent*) { log.push_back("none"); }));

    bus.Raise(Ping(1));
    bus.Raise(LoudPing(2));
    bus.Raise(Pong());
    // Three events give three entries: LoudPing does not also count as a Ping, and a subscription
    // to IEvent does not work as a catch-all.
    EXPECT_EQ(log, (std::vector<std::string>{"ping", "loud", "pong?"}));
}

TEST_F(EventBusTest, NestedRaiseIsDeliveredInFullBeforeTheOuterGoesOn) {
    Record<Ping>("A");
    On<Ping>([this](const Ping&) {
        log.push_back("B raises");
        // Raise is a direct call, so Y1 and Y2 both finish before this handler returns and C gets
        // its turn, even though Y2 subscribed after C.
        bus.Raise(Pong());
    });
    Record<Pong>("Y1");
    Record<Ping>("C");
    Record<Pong>("Y2");

    bus.Raise(Ping());
    EXPECT_EQ(log, (std::vector<std::string>{"A", "B raises", "Y1", "Y2", "C"}));
}

TEST_F(EventBusTest, ChangesDuringDeliveryApplyFromTheNextEvent) {
    eng::DisposablePtr later;
    eng::DisposablePtr victim;
    On<Ping>([&](const Ping& e) {
        log.push_back("first " + std::to_string(e.value));
        // A new subscriber starts with the next event, whereas a disposed one drops out at once:
        // "victim" comes later in the order and is not called even for event 1.
        if (e.value == 1) {
            later = bus.AsObservable<Ping>().Subscribe(
                [this](const Ping& p) { log.push_back("late " + std::to_string(p.value)); });
            victim->Dispose();
        }
    });
    // Assigned after the handler above was subscribed but before the first raise; that handler
    // refers to the variable, so it finds the subscription when it runs.
    victim = bus.AsObservable<Ping>().Subscribe([this](const Ping&) { log.push_back("victim"); });

    bus.Raise(Ping(1));
    bus.Raise(Ping(2));
    // This subscription is not in the fixture's list, so TearDown would not dispose it.
    later->Dispose();
    EXPECT_EQ(log, (std::vector<std::string>{"first 1", "first 2", "late 2"}));
}

TEST_F(EventBusTest, FailingHandlerStopsTheDeliveryAndStaysSubscribed) {
    Record<Ping>("A");
    On<Ping>([this](const Ping&) {
        log.push_back("B throws");
        throw std::runtime_error("boom");
    });
    Record<Ping>("C");

    // The exception leaves Raise, and C is never reached. The second raise gives the same two
    // entries, so neither A nor B lost its subscription.
    EXPECT_THROW(bus.Raise(Ping()), std::runtime_error);
    EXPECT_THROW(bus.Raise(Ping()), std::runtime_error);
    EXPECT_EQ(log, (std::vector<std::string>{"A", "B throws", "A", "B throws"}));
}

// A value event reaches each subscriber as its own copy; an object event as
// the object raised, so whatever it carries (and its address) is the raiser's.
TEST_F(EventBusTest, ValueEventsArriveAsCopiesObjectEventsAsTheRaisedObject) {
    Tick tick(5);
    tick.shared = std::make_shared<std::vector<int>>();
    std::vector<const void*> seen;
    for (int i = 0; i < 2; ++i) {
        On<Tick>([&](const Tick& e) {
            seen.push_back(&e);
            log.push_back(std::to_string(e.value));
            e.shared->push_back(1);
        });
    }
    bus.Raise(tick);
    EXPECT_EQ(log, (std::vector<std::string>{"5", "5"}));
    ASSERT_EQ(seen.size(), 2u);
    // Neither handler saw the raiser's own object, yet both pushed into the vector it shares with
    // its copies, which therefore holds two entries.
    EXPECT_NE(seen[0], &tick);
    EXPECT_NE(seen[1], &tick);
    EXPECT_EQ(tick.shared->size(), 2u) << "members a copy shares are shared";

    const Ping ping(7);
    seen.clear();
    for (int i = 0; i < 2; ++i) On<Ping>([&](const Ping& e) { seen.push_back(&e); });
    // Where and First must hand on the same reference; a copy made on the way would show up as a
    // different address in `seen`.
    subscriptions.Add(bus.AsObservable<Ping>()
                          .Where([](const Ping& e) { return e.value == 7; })
                          .First()
                          .Subscribe([&](const Ping& e) { seen.push_back(&e); }));
    bus.Raise(ping);
    EXPECT_EQ(seen, (std::vector<const void*>{&ping, &ping, &ping})) << "through operators too";
}

class EventBufferTest : public EventBusTest {
protected:
    // The base SetUp comes first because it resets the context, which would drop a bus registered
    // before it.
    void SetUp() override {
        EventBusTest::SetUp();
        ServiceLocator::AddService<EventBus>(shared);
    }
    // Stored events arrive during Subscribe itself, so the subscription can be dropped at once and
    // the list holds the replay alone.
    std::vector<int> Replay(const EventBuffer<Ping>& buffer) {
        std::vector<int> seen;
        buffer.Observe().Subscribe([&](const Ping& p) { seen.push_back(p.value); })->Dispose();
        return seen;
    }
    std::shared_ptr<EventBus> shared = std::make_shared<EventBus>();
};

TEST_F(EventBufferTest, KeepsTheLatestEventsAndStillReplaysThemAfterDispose) {
    // Size 2 keeps the last two events, 0 keeps none, and no size keeps them all. After events 1
    // to 3 they replay 2 and 3, nothing, and 1 to 3; the Pong is not stored.
    EventBuffer<Ping> two(2);
    EventBuffer<Ping> none(0);
    EventBuffer<Ping> all;
    for (int i = 1; i <= 3; ++i) shared->Raise(Ping(i));
    shared->Raise(Pong());

    EXPECT_EQ(Replay(two), (std::vector<int>{2, 3}));
    EXPECT_EQ(Replay(none), std::vector<int>{});
    EXPECT_EQ(Replay(all), (std::vector<int>{1, 2, 3}));

    std::vector<int> live;
    auto sub = two.Observe().Subscribe([&](const Ping& p) { live.push_back(p.value); });
    // Adding 100 tells the two buffers apart in one list. The empty buffer replays nothing but
    // still passes on the live event, giving 104 for event 4.
    auto subNone = none.Observe().Subscribe([&](const Ping& p) { live.push_back(100 + p.value); });
    shared->Raise(Ping(4));
    EXPECT_EQ(live, (std::vector<int>{2, 3, 4, 104}));

    // Disposing stops the recording but keeps what is stored: event 4 had already pushed out 2,
    // and event 5 is not added, so 3 and 4 remain.
    two.Dispose();
    EXPECT_TRUE(two.IsDisposed());
    shared->Raise(Ping(5));
    EXPECT_EQ(Replay(two), (std::vector<int>{3, 4}));
    sub->Dispose();
    subNone->Dispose();
}

// Uses no fixture, so it resets the context itself at both ends; a bus left over from another test
// would hide the first failure.
TEST(EventBufferErrors, NeedARegisteredBusAndASizeOfZeroOrMore) {
    eng::AppContext::ResetForTests();
    try {
        EventBuffer<Ping> buffer(2);
        FAIL() << "no bus registered";
    } catch (const KeyNotFoundError& e) {
        EXPECT_STREQ(e.what(), "Service type not found: EventBus");
    }
    ServiceLocator::AddService<EventBus>(std::make_shared<EventBus>());
    // The bus is registered by now, so the throw can only come from the negative size.
    EXPECT_THROW(EventBuffer<Ping>(-1), std::invalid_argument);
    eng::AppContext::ResetForTests();
}

TEST(EventTypesTest, KnownTypesResolveByFullNameOnly) {
    // Registered twice on purpose: the count below must still find a single Ping.
    EventTypes::Register<Ping>();
    EventTypes::Register<Ping>();
    const auto& all = EventTypes::All();
    ASSERT_FALSE(all.empty());
    EXPECT_EQ(all.front().shortName, "IEvent");
    EXPECT_EQ(all.front().fullName, "toolbox::IEvent");
    int pings = 0;
    for (const auto& entry : all) pings += entry.shortName == "Ping";
    EXPECT_EQ(pings, 1);

    const std::string full = eng::text::FullTypeName<Ping>();
    // The full name with its namespaces is the key. The short name "Ping" gives null even though
    // the entry carries it.
    EXPECT_EQ(EventTypes::Resolve(full), &typeid(Ping));
    EXPECT_EQ(EventTypes::Resolve("Ping"), nullptr);
    EXPECT_EQ(EventTypes::Resolve(""), nullptr);
    EXPECT_EQ(EventTypes::Resolve("toolbox::NoSuchEvent"), nullptr);
}

}  // namespace
}  // namespace toolbox

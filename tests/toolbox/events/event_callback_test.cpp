/*
 * Checks that an EventCallback runs its bound calls when the EventBus raises the event type whose
 * full name it stores. The fixture registers the bus, the classes and the callable method first.
 * MakeCallback then builds a callback aimed at a Counter, and a test raises events either directly
 * on the bus or through a Game. The Counter's count shows how many calls went through. One test
 * loads the same wiring from JSON, and the last runs without the fixture because it needs the bus
 * to be absent.
 */
#include "toolbox/events/event_callback.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <memory>
#include <string>

#include "engine/assets/scene_loader.h"
#include "engine/core/app_context.h"
#include "engine/text/type_name.h"
#include "tests/support/frame_fixture.h"
#include "toolbox/config/service_locator.h"
#include "toolbox/events/event_bus.h"
#include "toolbox/state/game.h"
#include "toolbox/state/lifecycle_events.h"

namespace toolbox {
namespace {

class Counter : public eng::Component {
public:
    void Bump() { ++count; }
    int count = 0;
};

class EventCallbackTest : public eng::test::FrameFixture {
protected:
    void SetUp() override {
        // The bus has to be registered before any EventCallback is added, because adding one
        // without it throws KeyNotFoundError.
        ServiceLocator::AddService<EventBus>(bus);
        auto& app = eng::AppContext::Get();
        RegisterEventsClasses(app);
        RegisterLifecycleEventTypes();
        app.Classes().RegisterComponent<Counter>("Counter");
        // Calls name their component and method as strings, so both "Counter" and "Bump" must be
        // registered for a call to reach the method.
        app.BoundCalls().Register<Counter>("Bump", &Counter::Bump);
        counter = Create("target")->AddComponent<Counter>();
    }

    EventCallback* MakeCallback(const std::string& eventToListen, int calls = 1) {
        auto build = world().BeginBuild(&scene());
        eng::SceneObject* object = build.CreateObject("callback");
        auto* callback = build.AddComponent<EventCallback>(*object);
        // The event name and the calls are filled in before Finish, so the component is fully set
        // up when the build ends.
        callback->SetEventToListen(eventToListen);
        // The same call is pushed several times on purpose: each entry counts as its own call, so
        // two entries add 2 per event.
        for (int i = 0; i < calls; ++i) callback->OnRaised.push_back({&counter->Object(), "Counter", "Bump"});
        build.Finish();
        return callback;
    }

    std::shared_ptr<EventBus> bus = std::make_shared<EventBus>();
    Counter* counter = nullptr;
};

TEST_F(EventCallbackTest, RunsItsCallsForEveryEventOfTheChosenTypeOnly) {
    struct Case {
        std::string eventToListen;
        int calls;
        int expected;
    };
    const Case cases[] = {
        {eng::text::FullTypeName<AfterGameStateChanged>(), 2, 6},  // three assignments, two calls each
        {eng::text::FullTypeName<BeforeGameStateChanged>(), 1, 3},
        {eng::text::FullTypeName<IEvent>(), 1, 0},
        {"AfterGameStateChanged", 1, 0},  // data stores the full name
        {"", 1, 0},
        {eng::text::FullTypeName<AfterGameStateChanged>(), 0, 0},
    };
    // IEvent expects 0 although the raised events are events too: the match is on the exact type,
    // not on a base.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.eventToListen);
        counter->count = 0;
        EventCallback* callback = MakeCallback(c.eventToListen, c.calls);
        Game game;
        game.StartGame();
        game.StartGame();  // no change of state, still an assignment
        game.WinGame();
        // An event of another type, which must add nothing: with one call the
        // BeforeGameStateChanged case stays at 3.
        bus->Raise(AfterInitializeEvent(&game));
        EXPECT_EQ(counter->count, c.expected);
        // A callback left alive would go on counting. The last case expects 0, but the first
        // case's callback would add 6 to it.
        world().Destroy(&callback->Object());
    }
}

TEST_F(EventCallbackTest, StopsWithItsObjectAndSkipsADestroyedTarget) {
    EventCallback* callback = MakeCallback(eng::text::FullTypeName<AfterInitializeEvent>());
    bus->Raise(AfterInitializeEvent(nullptr));
    EXPECT_EQ(counter->count, 1);

    world().Destroy(&callback->Object());
    bus->Raise(AfterInitializeEvent(nullptr));
    EXPECT_EQ(counter->count, 1);

    MakeCallback(eng::text::FullTypeName<AfterInitializeEvent>());
    // This also ends the Counter itself, so from here the test checks only that raising does not
    // throw and no longer reads the count.
    world().Destroy(&counter->Object());
    EXPECT_NO_THROW(bus->Raise(AfterInitializeEvent(nullptr)));
}

TEST_F(EventCallbackTest, LoadsFromAuthoredData) {
    const auto data = nlohmann::json::parse(R"({"objects": [
        {"id": "t", "name": "Target", "components": [{"class": "Counter"}]},
        {"name": "Callback", "components": [{"class": "EventCallback",
            "eventToListen": "toolbox::AfterInitializeEvent",
            "OnRaised": [{"target": "t", "component": "Counter", "method": "Bump"}]}]}]})");
    auto loaded = eng::assets::LoadSceneJson(world(), scene(), data, "inline");
    ASSERT_TRUE(loaded) << loaded.Error().Text();
    // The first loaded object is "Target". Its Counter is a different one from the fixture's, so
    // the count starts at 0.
    auto* target = loaded.Value().front()->GetComponent<Counter>();

    bus->Raise(AfterInitializeEvent(nullptr));
    bus->Raise(BeforeGameStateChanged(nullptr));
    EXPECT_EQ(target->count, 1);
}

TEST_F(EventCallbackTest, ChoiceListsEveryKnownEventTypeByFullName) {
    const auto names = EventCallback::EventTypeNames();
    EXPECT_EQ(names.front(), "toolbox::IEvent");
    for (const char* name : {"toolbox::AfterGameStateChanged", "toolbox::BeforeGameStateChanged",
                             "toolbox::BeforeInitializeEvent", "toolbox::AfterInitializeEvent"})
        EXPECT_NE(std::find(names.begin(), names.end(), name), names.end()) << name;
}

// A plain TEST with its own harness, since the fixture's SetUp would register a bus.
TEST(EventCallbackWithoutBus, FailsAtCreation) {
    eng::test::FrameHarness harness;
    try {
        harness.Create("callback")->AddComponent<EventCallback>();
        FAIL() << "no bus registered";
    } catch (const KeyNotFoundError& e) {
        EXPECT_STREQ(e.what(), "Service type not found: EventBus");
    }
}

}  // namespace
}  // namespace toolbox

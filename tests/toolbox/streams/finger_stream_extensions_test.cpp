/*
 * Checks the streams that turn the Touch module's finger signals into observables of Finger
 * pointers. Each stream runs beside a handler connected straight to the matching signal while
 * injected gestures play, and both have to collect the same pointers in the same order. Handler
 * counts show that a stream connects only when subscribed to, once for each subscriber, and lets
 * go on disposal.
 */
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/input/touch.h"
#include "tests/support/frame_fixture.h"
#include "toolbox/streams/finger_stream_extensions.h"

namespace toolbox {
namespace {

using eng::input::Finger;
using eng::input::Touch;
using Stream = eng::rx::Observable<const Finger*>;

class ToolboxFingerStreams : public eng::test::FrameFixture {
  protected:
    Touch& touch() { return world().GetModule<Touch>(); }
    // A tap of finger 1 at (10, 10), then a swipe of finger 2 across the screen.
    void Gestures() {
        // Finger 1 goes down and up in different frames without moving, which makes a tap; finger
        // 2 travels 300 units between its down and up, which makes a swipe. One pass therefore
        // raises every event in the table below, as the check that relayed is not empty requires.
        touch().InjectDown(1, 10, 10);
        Step();
        touch().InjectUp(1);
        touch().InjectDown(2, 0, 0);
        Step();
        touch().InjectMove(2, 300, 0);
        Step();
        touch().InjectUp(2);
        Step();
    }
};

TEST_F(ToolboxFingerStreams, EachStreamRelaysItsOwnEventWithTheSameFinger) {
    struct Case {
        std::string name;
        std::function<Stream()> stream;
        eng::Signal<const Finger&>& (Touch::*event)();
    };
    const std::vector<Case> cases = {
        {"down", [] { return FingerStreamExtensions::OnFingerDownAsObservable(); }, &Touch::FingerDown},
        {"tap", [] { return FingerStreamExtensions::OnFingerTap(); }, &Touch::FingerTap},
        {"up", [] { return FingerStreamExtensions::OnFingerUpAsObservable(); }, &Touch::FingerUp},
        {"update", [] { return FingerStreamExtensions::OnFingerUpdateAsObservable(); }, &Touch::FingerUpdate},
        {"swipe", [] { return FingerStreamExtensions::OnFingerSwipeAsObservable(); }, &Touch::FingerSwipe},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        eng::Signal<const Finger&>& event = (touch().*c.event)();
        // Counts are compared with a baseline because the signal may already have handlers of its
        // own.
        const std::size_t baseline = event.HandlerCount();
        Stream stream = c.stream();
        EXPECT_EQ(event.HandlerCount(), baseline) << "making the stream registers nothing";

        std::vector<const Finger*> direct, relayed;
        auto connection = event.Connect([&](const Finger& f) { direct.push_back(&f); });
        auto subscription = stream.Subscribe([&](const Finger* f) { relayed.push_back(f); });
        // Both handlers have to sit on this very signal. Comparing pointers alone could miss a
        // stream wired to up instead of down, since each reports finger 1 and then finger 2.
        EXPECT_EQ(event.HandlerCount(), baseline + 2);
        Gestures();
        EXPECT_FALSE(relayed.empty());
        EXPECT_EQ(relayed, direct);

        subscription->Dispose();
        connection->Dispose();
        EXPECT_EQ(event.HandlerCount(), baseline);
        Gestures();
        EXPECT_EQ(relayed.size(), direct.size());
    }
}

TEST_F(ToolboxFingerStreams, SubscriptionsComeAndGoOneHandlerEach) {
    eng::Signal<const Finger&>& down = touch().FingerDown();
    const std::size_t baseline = down.HandlerCount();
    Stream stream = FingerStreamExtensions::OnFingerDownAsObservable();
    std::vector<std::string> log;
    auto a = stream.Subscribe([&](const Finger* f) { log.push_back(fmt::format("a{}", f->Index())); });
    auto b = stream.Subscribe([&](const Finger* f) { log.push_back(fmt::format("b{}", f->Index())); });
    EXPECT_EQ(down.HandlerCount(), baseline + 2);

    touch().InjectDown(1, 0, 0);
    Step();
    EXPECT_EQ(log, (std::vector<std::string>{"a1", "b1"}));

    a->Dispose();
    EXPECT_EQ(down.HandlerCount(), baseline + 1);
    touch().InjectDown(2, 5, 5);
    Step();
    EXPECT_EQ(log, (std::vector<std::string>{"a1", "b1", "b2"}));

    // Taking the first one lets go of its handler.
    int firsts = 0;
    auto first = stream.First().Subscribe([&](const Finger*) { ++firsts; });
    EXPECT_EQ(down.HandlerCount(), baseline + 2);
    // Two downs arrive in one frame. Finger 3 completes First(), so finger 4 must not be counted
    // even though it follows at once.
    touch().InjectDown(3, 0, 0);
    touch().InjectDown(4, 9, 9);
    Step();
    EXPECT_EQ(firsts, 1);
    EXPECT_EQ(down.HandlerCount(), baseline + 1);

    b->Dispose();
    // This subscription already gave up its handler when it completed, so disposing it must not
    // take the count below the baseline.
    first->Dispose();
    EXPECT_EQ(down.HandlerCount(), baseline);
}

// The inner scope destroys the harness and its world while the subscription is still held, so
// Dispose() has to cope with a signal that no longer exists.
TEST(ToolboxFingerStreamsLifetime, DisposingAfterTheWorldIsGoneDoesNothing) {
    eng::DisposablePtr subscription;
    {
        eng::test::FrameHarness harness;
        subscription =
            FingerStreamExtensions::OnFingerUpAsObservable(&harness.world()).Subscribe([](const Finger*) {});
    }
    subscription->Dispose();
}

}  // namespace
}  // namespace toolbox

/*
 * Checks at which frame, in which order and with what value the frame-driven streams deliver, and
 * that they fall silent when disposed or when the thing they watch goes away. A test builds a
 * stream on a world, subscribes a handler that appends to a local log, advances game time with
 * Step and compares the log with an exact list. Frame numbers are the clock: a fresh world stands
 * at frame 0, so a 0 in a list was delivered inside the subscribe call.
 */
#include "engine/rx/frame_sources.h"
#include "engine/rx/subject.h"

#include "tests/support/frame_fixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

namespace {

// Text then number; also keeps g++ 12's -Wrestrict false alarm on
// `"literal" + std::string` out of release builds.
template <class V>
std::string Tagged(std::string text, V value) {
    // std::to_string prints a float with six decimals, so a dt of 0.02f becomes "0.020000" in the
    // expected lines below.
    text += std::to_string(value);
    return text;
}


using eng::rx::Observable;
using eng::rx::Unit;
using Frames = std::vector<std::int64_t>;

class RxFrame : public eng::test::FrameFixture {
protected:
    std::int64_t Now() { return frame(); }
};

TEST(RxTimers, TimersAndDelaysOnGameTime) {
    struct Case {
        const char* name;
        float dt;
        int frames;
        // A factory rather than a ready stream, since the stream needs the world of the harness
        // that the loop makes anew for each case.
        std::function<Observable<std::int64_t>(eng::World*)> make;
        // Frame numbers of the deliveries, not the values delivered; a frame appears twice when
        // two ticks fall in it.
        Frames expected;
    };
    // Worked through: 0.5 s at 1/60 s is 30 frames; a first delay of 0 ticks at frame 0 and then
    // every 1.0 / 0.5 = 2 frames. A 0.05 s period at 0.1 s owes two ticks a frame, hence 1, 1, 2,
    // 2, while period 0 is held to one tick a frame. In the last row the timer fires at frame 2
    // and the delay adds 0.3 / 0.1 = 3 frames, giving 5.
    const Case cases[] = {
        {"0.5 s timer at 1/60 s", 1.f / 60.f, 40, [](eng::World* w) { return eng::rx::Timer(0.5, w); }, {30}},
        {"2 s interval at 0.1 s", 0.1f, 65, [](eng::World* w) { return eng::rx::Interval(2.0, w); }, {20, 40, 60}},
        {"zero first delay ticks in subscribe", 0.5f, 5, [](eng::World* w) { return eng::rx::Timer(0.0, 1.0, w); }, {0, 2, 4}},
        {"one-shot zero delay", 0.5f, 3, [](eng::World* w) { return eng::rx::Timer(0.0, w); }, {0}},
        {"period 0 ticks once per frame", 0.1f, 3, [](eng::World* w) { return eng::rx::Interval(0.0, w); }, {1, 2, 3}},
        {"short period catches up", 0.1f, 2, [](eng::World* w) { return eng::rx::Interval(0.05, w); }, {1, 1, 2, 2}},
        {"delay by frames", 0.1f, 5, [](eng::World* w) { return eng::rx::DelayFrames(eng::rx::Return<std::int64_t>(7), 3, w); }, {3}},
        {"delay by seconds after a timer", 0.1f, 8,
         [](eng::World* w) { return eng::rx::Timer(0.2, w) | eng::rx::DelaySeconds(0.3, w); }, {5}},
    };
    for (const auto& c : cases) {
        eng::test::FrameHarness h;
        Frames got;
        auto sub = c.make(&h.world()).Subscribe([&](const std::int64_t&) { got.push_back(h.frame()); });
        h.Step(c.frames, c.dt);
        // The handler refers to got and h, which end with this iteration, so the stream is stopped
        // first.
        sub->Dispose();
        EXPECT_EQ(got, c.expected) << c.name;
    }
}

// The 1 is pushed at frame 0 and due at frame 2; the 2 and the completion are pushed at frame 1
// and due at frame 3. Disposal comes at frame 2, between the two, so the 1 is heard and the rest
// must not arrive.
TEST_F(RxFrame, DisposingADelayDropsWhatIsPending) {
    eng::rx::Subject<int> subject;
    std::vector<int> got;
    bool completed = false;
    auto sub = eng::rx::DelayFrames(subject.AsObservable(), 2, &world())
                   .Subscribe([&](const int& v) { got.push_back(v); }, [&] { completed = true; });
    subject.OnNext(1);
    Step(1);
    subject.OnNext(2);
    subject.OnCompleted();
    Step(1);
    sub->Dispose();
    Step(3);
    EXPECT_EQ(got, (std::vector<int>{1}));
    EXPECT_FALSE(completed);
    EXPECT_EQ(world().GetScheduler().PendingCount(), 0u);

    // A repeating timer ended by First inside the subscribe call leaves nothing behind.
    int ticks = 0;
    // The tick at frame 0 satisfies First before Subscribe has returned, so ending the timer
    // cannot depend on the caller's handle, which is discarded here.
    eng::rx::Timer(0.0, 1.0, &world()).First().Subscribe([&](const std::int64_t&) { ++ticks; });
    Step(3, 1.f);
    EXPECT_EQ(ticks, 1);
    EXPECT_EQ(world().GetScheduler().PendingCount(), 0u);
}

TEST_F(RxFrame, PerFrameAndPerStepStreamsCarryDt) {
    std::vector<std::string> log;
    eng::DisposablePtr late;
    auto frames = eng::rx::EveryFrame(&world()).Subscribe([&](const float& dt) {
        log.push_back(Tagged("frame ", Now()) + Tagged(" ", dt));
        // Subscribes once, during the delivery of frame 1; the newcomer is not told the frame
        // under way, so its first line is "late 2".
        if (!late)
            late = eng::rx::EveryFrame(&world()).Subscribe([&](const float&) { log.push_back(Tagged("late ", Now())); });
    });
    auto steps = eng::rx::EveryPhysicsStep(&world()).Subscribe([&](const float& dt) {
        log.push_back(Tagged("step ", Now()) + Tagged(" ", dt));
    });
    // With dt 0.04 and physics steps of 0.02 each frame holds two steps, and they run before the
    // per-frame stream is told.
    Step(2, 0.04f);
    frames->Dispose();
    steps->Dispose();
    late->Dispose();
    Step(1, 0.04f);
    EXPECT_EQ(log, (std::vector<std::string>{"step 1 0.020000", "step 1 0.020000", "frame 1 0.040000", "step 2 0.020000",
                                             "step 2 0.020000", "frame 2 0.040000", "late 2"}));
}

// The per-frame streams of a world share one connection to its signal; each
// still hears the frames as its own connection would: in subscription order
// (object frames among them), not once it is ended, ended ones leaving the
// order of the rest alone.
TEST_F(RxFrame, FrameStreamsKeepTheirOrderAndEndings) {
    auto* obj = Create("Mover");
    std::vector<std::string> log;
    std::vector<eng::DisposablePtr> subs;
    // Declared ahead of the first handler, which disposes it through this reference at frame 2; it
    // is filled in before the first Step.
    eng::DisposablePtr third;
    subs.push_back(eng::rx::EveryFrame(&world()).Subscribe([&](const float&) {
        log.push_back(Tagged("a", Now()));
        // Ended by an earlier subscriber in the same frame: not told.
        if (Now() == 2) third->Dispose();
    }));
    subs.push_back(eng::rx::EveryFrameOf(*obj).Subscribe([&](const float&) { log.push_back(Tagged("of", Now())); }));
    third = eng::rx::EveryFrame(&world()).Subscribe([&](const float&) { log.push_back(Tagged("c", Now())); });
    // Many made and ended between them change nothing of the order.
    std::vector<eng::DisposablePtr> passing;
    // These sit between c and d in the order and are ended after frame 1, which must neither move
    // d nor make it miss a frame.
    for (int i = 0; i < 50; ++i) passing.push_back(eng::rx::EveryFrame(&world()).Subscribe([](const float&) {}));
    subs.push_back(eng::rx::EveryFrame(&world()).Subscribe([&](const float&) { log.push_back(Tagged("d", Now())); }));
    Step(1);
    for (auto& p : passing) p->Dispose();
    Step(1);
    Step(1);
    EXPECT_EQ(log, (std::vector<std::string>{"a1", "of1", "c1", "d1", "a2", "of2", "d2", "a3", "of3", "d3"}));

    for (auto& sub : subs) sub->Dispose();
    Step(1);
    EXPECT_EQ(log.size(), 10u);

    // Ended after its world is gone, a subscription does nothing; a stream
    // made before and subscribed after hears nothing.
    auto other = std::make_unique<eng::World>();
    auto stream = eng::rx::EveryPhysicsStep(other.get());
    int heard = 0;
    auto kept = stream.Subscribe([&](const float&) { ++heard; });
    other->Frame(0.1f);
    EXPECT_GT(heard, 0);
    other.reset();
    kept->Dispose();
    stream.Subscribe([&](const float&) { ++heard; })->Dispose();
}

// Frame 2 runs with the object inactive and is skipped without ending the stream. Destroy
// completes the stream before it returns, as completed is checked ahead of the next Step.
TEST_F(RxFrame, FramesOfOneObjectWhileActiveUntilDestroyed) {
    auto* obj = Create("Mover");
    Frames got;
    bool completed = false;
    auto sub = eng::rx::EveryFrameOf(*obj).Subscribe([&](const float&) { got.push_back(frame()); }, [&] { completed = true; });
    Step(1);
    obj->SetActive(false);
    Step(1);
    obj->SetActive(true);
    Step(1);
    world().Destroy(obj);
    EXPECT_TRUE(completed);
    Step(2);
    sub->Dispose();  // after the object is gone
    EXPECT_EQ(got, (Frames{1, 3}));
}

TEST_F(RxFrame, DestroyedStreamAndAddTo) {
    auto* obj = Create("Owner");
    auto* comp = Record(obj);
    eng::rx::Subject<int> subject;
    int heard = 0;
    // Ties the subscription to the component: destroying its object disposes it, so the 2 pushed
    // afterwards goes unheard.
    eng::AddTo(subject.Subscribe([&](const int&) { ++heard; }), comp);
    std::vector<std::string> log;
    eng::rx::OnDestroyedAsObservable(*obj).Subscribe([&](const Unit&) { log.push_back("object"); }, [&] { log.push_back("done"); });
    auto silenced = eng::rx::OnDestroyedAsObservable(*comp).Subscribe([&](const Unit&) { log.push_back("silenced"); });
    silenced->Dispose();
    subject.OnNext(1);
    world().Destroy(obj);
    EXPECT_FALSE(subject.HasObservers());
    subject.OnNext(2);
    EXPECT_EQ(heard, 1);
    // Asked after destruction, within the same frame: says at once.
    eng::rx::OnDestroyedAsObservable(*obj).Subscribe([&](const Unit&) { log.push_back("late"); });
    EXPECT_EQ(log, (std::vector<std::string>{"object", "done", "late"}));
    Step(1);
}

TEST_F(RxFrame, FromSignalAndFromEvent) {
    auto pair = std::make_unique<eng::Signal<int, std::string>>();
    eng::Signal<> bare;
    std::vector<std::string> log;
    auto a = eng::rx::FromSignal(*pair).Subscribe(
        [&](const std::tuple<int, std::string>& t) { log.push_back(std::to_string(std::get<0>(t)) + std::get<1>(t)); });
    auto b = eng::rx::FromSignal(bare).Subscribe([&](const Unit&) { log.push_back("bare"); });
    pair->Emit(1, "x");
    bare.Emit();
    b->Dispose();
    bare.Emit();
    EXPECT_EQ(bare.HandlerCount(), 0u);
    auto kept = eng::rx::FromSignal(*pair);
    pair.reset();
    a->Dispose();  // after the signal is gone
    // A stream that outlived its signal connects nothing and never fires.
    auto late = kept.Subscribe([&](const std::tuple<int, std::string>&) { log.push_back("late"); });
    late->Dispose();
    EXPECT_EQ(log, (std::vector<std::string>{"1x", "bare"}));

    // Objects passed by reference arrive as pointers, values as copies.
    eng::Signal<eng::SceneObject&, const std::string&> touched;
    auto* obj = Create("Touched");
    eng::SceneObject* seen = nullptr;
    auto c = eng::rx::FromSignal(touched).Subscribe([&](const std::tuple<eng::SceneObject*, std::string>& t) {
        seen = std::get<0>(t);
        log.push_back(std::get<1>(t));
    });
    touched.Emit(*obj, "by hand");
    EXPECT_EQ(seen, obj);
    EXPECT_EQ(log.back(), "by hand");
    c->Dispose();

    std::vector<std::function<void(const int&)>> handlers;
    int removed = -1;
    // The first function registers a handler and returns a token, the second gets that token back
    // on disposal. Here the token is the index in handlers, 0 for the first one.
    auto events = eng::rx::FromEvent<int>(
        [&](std::function<void(const int&)> h) {
            handlers.push_back(std::move(h));
            return static_cast<int>(handlers.size()) - 1;
        },
        [&](int token) { removed = token; });
    int sum = 0;
    auto sub = events.Subscribe([&](const int& v) { sum += v; });
    handlers.at(0)(5);
    sub->Dispose();
    EXPECT_EQ(sum, 5);
    EXPECT_EQ(removed, 0);
}

}  // namespace

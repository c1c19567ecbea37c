/*
 * Checks in which frame a waiting coroutine goes on, and what becomes of it when its component or
 * world is destroyed. A coroutine runs inside the call that makes it up to its first unfinished
 * await; after that, Step() moves the world forward and resumes it. Lambda coroutines are kept in
 * named variables, because a suspended frame still reaches its captures through the lambda object.
 */
#include "engine/task/first_value.h"
#include "engine/task/frame_awaits.h"
#include "engine/task/task.h"

#include "engine/log/log.h"
#include "engine/rx/frame_sources.h"
#include "engine/rx/subject.h"
#include "tests/support/frame_fixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using eng::task::Task;
using Frames = std::vector<std::int64_t>;
using Log = std::vector<std::string>;

// As a local of a coroutine it logs when the body ends or when its suspended frame is destroyed;
// the log has to outlive that frame.
struct FrameMark {
    Log* log;
    std::string name;
    ~FrameMark() { log->push_back(name + " freed"); }
};

class TaskFrames : public eng::test::FrameFixture {};

TEST_F(TaskFrames, WaitUntilIsFirstTestedNextFrame) {
    Frames tested;
    std::int64_t resumedAt = -1;
    // The predicate is made outside the co_await expression: g++ 12 mishandles
    // capturing lambdas inside one.
    auto body = [&]() -> Task<void> {
        auto third = [&] {
            tested.push_back(frame());
            return frame() >= 3;
        };
        co_await eng::task::WaitUntil(third);
        resumedAt = frame();
    };
    auto task = body();
    EXPECT_TRUE(tested.empty());
    // Five frames pass but the predicate is tested three times: once true, it is not called again.
    Step(5);
    EXPECT_EQ(tested, (Frames{1, 2, 3}));
    EXPECT_EQ(resumedAt, 3);
    EXPECT_TRUE(task.IsSucceeded());

    // Asked during frame 6's per-frame stream: first tested in frame 7.
    tested.clear();
    Task<void> inner;
    auto waitOnce = [&]() -> Task<void> {
        auto once = [&] {
            tested.push_back(frame());
            return true;
        };
        co_await eng::task::WaitUntil(once);
    };
    // Five frames are done, so the callback runs in frame 6, and First() keeps it to a single
    // call.
    auto sub = eng::rx::EveryFrame(&world()).First().Subscribe([&](const float&) { inner = waitOnce(); });
    Step(2);
    EXPECT_EQ(tested, (Frames{7}));
    sub->Dispose();
}

TEST_F(TaskFrames, FrameAndTimeDelays) {
    struct Case {
        const char* name;
        float dt;
        std::function<eng::task::FrameDelayAwaiter()> make;
        std::int64_t expected;
    };
    const Case cases[] = {
        {"next frame", 0.1f, [] { return eng::task::NextFrame(); }, 1},
        {"three frames", 0.1f, [] { return eng::task::DelayFrames(3); }, 3},
        {"0.5 s at 1/60 s", 1.f / 60.f, [] { return eng::task::DelaySeconds(0.5); }, 30},
        {"zero seconds", 0.1f, [] { return eng::task::DelaySeconds(0.0); }, 1},
    };
    for (const auto& c : cases) {
        std::int64_t at = -1;
        auto body = [&]() -> Task<void> {
            co_await c.make();
            at = frame();
        };
        // The 40 steps below outlast the longest wait, 30 frames, so the coroutine is done before
        // the locals it refers to go.
        body();
        Step(40, c.dt);
        // frame() - 40 is the frame the wait began in: the second case begins at 40 and resumes at
        // 43, giving 3.
        EXPECT_EQ(at - (frame() - 40), c.expected) << c.name;
    }
}

// A member coroutine: tied to its component without being asked.
class Waiter : public eng::Component {
public:
    // Must be set before Run(), whose body uses it at once; ready must be set before the next
    // frame tests it.
    Log* log = nullptr;
    bool* ready = nullptr;
    Task<void> Run() {
        FrameMark mark{log, "waiter"};
        auto isReady = [this] {
            log->push_back("tested by " + Object().Name());
            return *ready;
        };
        co_await eng::task::WaitUntil(isReady);
        log->push_back("resumed");
    }
};

TEST_F(TaskFrames, CoroutineOfADestroyedComponentIsNeverResumed) {
    Log log;
    bool ready = false;
    auto* waiter = Create("W")->AddComponent<Waiter>();
    waiter->log = &log;
    waiter->ready = &ready;
    auto task = waiter->Run();
    Step(1);
    // The predicate reads the component through this, so it must not be tested after this line;
    // setting ready to true would expose a late test in the log.
    world().Destroy(waiter);
    ready = true;
    Step(3);
    EXPECT_EQ(log, (Log{"tested by W", "waiter freed"}));
    EXPECT_TRUE(task.IsAbandoned());
}

TEST_F(TaskFrames, AwaitsASceneOperation) {
    world().Scenes().SetBuildList({{"Menu", "Arena"}, "Menu"});
    // With a latency of two frames, a load asked for in frame 0 resumes the await in frame 2;
    // build index 1 is Arena.
    world().Scenes().SetLoadLatencyFrames(2);
    Log log;
    auto body = [&]() -> Task<void> {
        eng::Scene* scene = co_await world().Scenes().LoadSceneAsync(1, eng::LoadMode::Additive);
        log.push_back(std::to_string(frame()) + " " + (scene ? scene->Name() : std::string("none")));
    };
    auto task = body();
    Step(3);
    EXPECT_EQ(log, (Log{"2 Arena"}));
    EXPECT_TRUE(task.IsSucceeded());
}

TEST(TaskShutdown, PendingFramesAreFreedWithTheWorld) {
    Log log;
    auto harness = std::make_unique<eng::test::FrameHarness>();
    auto subject = std::make_shared<eng::rx::Subject<int>>();
    auto waits = [&]() -> Task<void> {
        FrameMark mark{&log, "waits"};
        co_await eng::task::WaitUntil([] { return false; });
    };
    auto sleeps = [&]() -> Task<void> {
        FrameMark mark{&log, "sleeps"};
        co_await eng::task::DelaySeconds(100.0);
    };
    auto listens = [&]() -> Task<void> {
        FrameMark mark{&log, "listens"};
        co_await eng::task::FirstValue(*subject);
    };
    auto loads = [&]() -> Task<void> {
        FrameMark mark{&log, "loads"};
        co_await harness->world().Scenes().LoadSceneAsync(99);  // unknown: never completes
    };
    auto a = waits();
    auto b = sleeps();
    // The task is dropped: a frame to which nobody holds a handle must be freed too.
    listens();
    eng::log::Capture quiet;
    loads();
    harness->Step(2);
    harness.reset();
    // listens waits on the subject and not on the world, so the subject has to go as well.
    subject.reset();
    EXPECT_EQ(log.size(), 4u);
    EXPECT_TRUE(a.IsAbandoned());
    EXPECT_TRUE(b.IsAbandoned());
}

}  // namespace

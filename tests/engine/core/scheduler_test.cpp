/*
 * Steps a test world frame by frame and records in which frames scheduled callbacks run. It covers
 * delays counted in frames or seconds, repeating timers, waits on a condition, cancelling, and the
 * order among these kinds within one frame. Most tests schedule Mark(), step with a chosen frame
 * time and compare the recorded frame numbers, so a late, missing or doubled run shows up as a
 * different list.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/log/log.h"
#include "tests/support/frame_fixture.h"

namespace eng {
namespace {

using test::FrameFixture;
using Frames = std::vector<int64_t>;

class CoreScheduler : public FrameFixture {
protected:
    Frames ran;
    // The callback notes the number of the frame it runs in. It captures the fixture, so it must
    // not run after the test has ended.
    std::function<void()> Mark() {
        return [this] { ran.push_back(frame()); };
    }
};

// Wherever in frame N a one-frame delay is asked for, it runs in step 6 of N + 1.
TEST_F(CoreScheduler, OneFrameLaterWhereverAsked) {
    auto ask = [this] { world().GetScheduler().DelayFrames(1, Mark()); };
    world().AddStartupHook(StartupStage::BeforeFirstScene, ask);  // frame 0
    world().Boot();
    bool once[6] = {};
    auto at = [&](int slot, int64_t f) {
        // slot and f are copied because they are parameters of at() and are gone when the callback
        // runs. The flag makes each slot ask once, even if its signal fires several times in that
        // frame.
        return [&, slot, f](float) {
            if (frame() == f && !once[slot]) {
                once[slot] = true;
                ask();
            }
        };
    };
    world().PhysicsStepSignal().Connect(at(0, 1));
    world().AddSystem(FrameStage::Input, 0, at(1, 2));
    world().FrameSignal().Connect(at(2, 3));
    world().AddSystem(FrameStage::Animation, 0, at(3, 4));
    world().AfterFrameSignal().Connect(at(4, 5));
    // From a delay running in step 6 itself.
    world().GetScheduler().DelayFrames(6, [&] { ask(); });
    // The startup hook asks in frame 0, the five slots in frames 1 to 5 and the delay of 6 in
    // frame 6, which gives runs in frames 1 to 7. The eighth frame shows that nothing follows.
    Step(8, 0.02f);
    EXPECT_EQ(ran, (Frames{1, 2, 3, 4, 5, 6, 7}));
}

TEST_F(CoreScheduler, FrameCountedDelaysAndWaitUntil) {
    world().GetScheduler().DelayFrames(3, Mark());
    world().GetScheduler().DelayFrames(0, Mark());  // counts as 1
    bool open = true;
    int tests = 0;
    world().GetScheduler().WaitUntil(
        [&] {
            ++tests;
            return open;
        },
        Mark());
    EXPECT_EQ(tests, 0);  // first tested next frame, even when it already holds
    auto cancelled = world().GetScheduler().DelayFrames(2, Mark());
    cancelled->Dispose();
    Step(4);
    // The delay of 0 and the wait both run in frame 1 and the delay of 3 in frame 3. The disposed
    // one would have added a 2.
    EXPECT_EQ(ran, (Frames{1, 1, 3}));
    EXPECT_EQ(tests, 1);
    EXPECT_EQ(world().GetScheduler().PendingCount(), 0u);
}

TEST_F(CoreScheduler, HalfSecondDelayAtSixtyHertzEndsAtFrame30) {
    world().GetScheduler().DelaySeconds(0.5, Mark());
    // Thirty frames of 1/60 s make up the half second; the ten extra frames would expose a second
    // run.
    Step(40, 1.0f / 60.0f);
    EXPECT_EQ(ran, (Frames{30}));
}

struct RepeatCase {
    const char* name;
    double firstDelay;
    double period;
    float dt;
    int frames;
    Frames expected;
};

class CoreRepeat : public CoreScheduler, public ::testing::WithParamInterface<RepeatCase> {};

TEST_P(CoreRepeat, TicksFallDueWithoutDrift) {
    const RepeatCase& c = GetParam();
    world().GetScheduler().Repeat(c.firstDelay, c.period, Mark());
    Step(c.frames, c.dt);
    EXPECT_EQ(ran, c.expected);
}

const double kInf = std::numeric_limits<double>::infinity();

// In "CatchUp" frame 1 ends at 0.25 s and owes the ticks at 0.1 and 0.2, frame 2 owes 0.3, 0.4 and
// 0.5, and frame 3 owes 0.6 and 0.7. Each tick is due a whole number of periods after the first,
// so long frames do not push later ticks back.
INSTANTIATE_TEST_SUITE_P(
    Cases, CoreRepeat,
    ::testing::Values(
        RepeatCase{"TwoSecondsAtTenthFrames", 2.0, 2.0, 0.1f, 100, {20, 40, 60, 80, 100}},
        // A frame spanning several periods fires each tick.
        RepeatCase{"CatchUp", 0.1, 0.1, 0.25f, 3, {1, 1, 2, 2, 2, 3, 3}},
        // A zero first delay fires inside the call (frame 0).
        RepeatCase{"ZeroFirstDelay", 0.0, 1.0, 0.5f, 4, {0, 2, 4}},
        RepeatCase{"ZeroPeriodOncePerFrame", 0.1, 0.0, 0.25f, 3, {1, 2, 3}},
        RepeatCase{"InfinitePeriodOncePerFrame", 0.0, kInf, 0.25f, 2, {0, 1, 2}},
        RepeatCase{"NegativePeriodOncePerFrame", 0.5, -1.0, 0.25f, 3, {2, 3}},
        // Below the time tolerance, catching up would loop near forever.
        RepeatCase{"TinyPeriodOncePerFrame", 0.1, 1e-9, 0.25f, 3, {1, 2, 3}},
        RepeatCase{"TinyPeriodZeroFirstDelay", 0.0, 1e-7, 0.5f, 2, {0, 1, 2}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CoreScheduler, TinyRepeatPeriodWarnsOnceNotEachFrame) {
    log::Capture capture;
    world().GetScheduler().Repeat(0.1, 1e-9, Mark());
    Step(4, 0.25f);
    EXPECT_EQ(ran, (Frames{1, 2, 3, 4}));
    EXPECT_EQ(capture.Count(log::Level::Warning), 1);
    EXPECT_TRUE(capture.Contains(log::Level::Warning, "once per frame"));
}

TEST_F(CoreScheduler, RepeatCancelledFromItsOwnTick) {
    DisposablePtr timer;
    // The callback captures timer by reference and uses it on the second tick. With a first delay
    // above zero, Repeat() has returned and timer is set by then.
    timer = world().GetScheduler().Repeat(0.1, 0.1, [&] {
        ran.push_back(frame());
        if (ran.size() == 2) timer->Dispose();
    });
    Step(1, 1.0f);  // ten ticks due; the second one stops the rest
    Step(1, 1.0f);
    EXPECT_EQ(ran, (Frames{1, 1}));
}

TEST_F(CoreScheduler, SixHundredFramesRunFiveHundredFixedSteps) {
    Step(600, 1.0f / 60.0f);
    // 600 frames of 1/60 s are 10 s, which makes 500 fixed steps of 0.02 s.
    EXPECT_EQ(world().GetTime().StepCount(), 500);
    EXPECT_NEAR(world().GetTime().Time(), 10.0, 1e-5);
    EXPECT_EQ(world().GetTime().FrameCount(), 600);
}

TEST_F(CoreScheduler, KindsRunInOrderEachInSchedulingOrder) {
    std::vector<std::string> seen;
    auto& s = world().GetScheduler();
    s.WaitUntil([] { return true; }, [&] { seen.push_back("wait"); });
    s.Repeat(0.01, 1.0, [&] { seen.push_back("repeat"); });
    s.DelaySeconds(0.01, [&] { seen.push_back("timed-a"); });
    s.DelayFrames(1, [&] { seen.push_back("frames"); });
    // Due earlier than timed-a but scheduled after it: within one frame timed delays run in
    // scheduling order, not by due time.
    s.DelaySeconds(0.0, [&] { seen.push_back("timed-b"); });
    Step();
    EXPECT_EQ(seen, (std::vector<std::string>{"frames", "timed-a", "timed-b", "repeat", "wait"}));
}

}  // namespace
}  // namespace eng

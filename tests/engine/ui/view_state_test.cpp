#include "engine/ui/view_state.h"

#include <gtest/gtest.h>

#include <string>

namespace eng::ui {
namespace {

std::string Names(const std::vector<ViewEvent>& events) {
    std::string out;
    for (ViewEvent e : events) out += std::string(out.empty() ? "" : " ") + ViewEventName(e);
    return out;
}

TEST(ViewStateMachine, TransitionEndsOnTheFrameItsDurationIsReached) {
    ViewStateMachine m(false);
    ViewTiming t;
    t.showDuration = 0.5f;
    double now = 0.0;
    ASSERT_TRUE(m.Show(t, now));
    int frame = 0;
    while (m.State() == ViewState::Showing && frame < 100) {
        ++frame;
        now += 0.1f;  // summed float frame times, as the clock does
        m.Advance(t, now);
    }
    EXPECT_EQ(frame, 5);
    EXPECT_EQ(Names(m.TakeEvents()), "show visible");
}

TEST(ViewStateMachine, TurningStartsFromTheCurrentProgress) {
    ViewStateMachine m(false);
    ViewTiming t;
    t.showDuration = 1.0f;
    t.hideDuration = 2.0f;
    m.Show(t, 0.0);
    EXPECT_FLOAT_EQ(m.Progress(0.25), 0.25f);
    ASSERT_TRUE(m.Hide(t, 0.25));  // a quarter shown: hides in half a second
    m.Advance(t, 0.74);
    EXPECT_EQ(m.State(), ViewState::Hiding);
    EXPECT_FLOAT_EQ(m.Progress(0.5), 0.125f);
    m.Advance(t, 0.75);
    EXPECT_EQ(m.State(), ViewState::Hidden);
    ASSERT_TRUE(m.Show(t, 1.0));
    ASSERT_TRUE(m.Hide(t, 1.0));  // nothing shown yet: hidden at the next advance
    m.Advance(t, 1.0);
    EXPECT_EQ(Names(m.TakeEvents()), "show hide hidden show hide hidden");
}

TEST(ViewStateMachine, RepeatsAndBadDurations) {
    ViewStateMachine m(true);
    ViewTiming t;
    EXPECT_FALSE(m.Show(t, 0.0));
    t.hideDuration = -1.0f;  // treated as instant, never as a time in the past
    EXPECT_TRUE(m.Hide(t, 0.0));
    EXPECT_FALSE(m.Hide(t, 0.0));
    m.Advance(t, 0.0);
    EXPECT_EQ(m.State(), ViewState::Hidden);
    EXPECT_FALSE(m.Hide(t, 0.0));
    EXPECT_EQ(Names(m.TakeEvents()), "hide hidden");
}

}  // namespace
}  // namespace eng::ui

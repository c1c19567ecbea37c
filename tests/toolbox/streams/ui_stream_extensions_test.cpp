/*
 * Checks the streams that wrap the signals of views, buttons and signal assets as observables.
 * Subscribing adds one handler to the underlying signal and disposing removes it, which the tests
 * follow through handler counts. View streams carry only a Unit, click streams hand over the
 * button, and signal streams hand over a pointer to the record being raised. A stream may also
 * outlive its view, in which case subscribing and disposing have no effect.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/assets/asset_database.h"
#include "engine/ui/button.h"
#include "engine/ui/sprite.h"
#include "engine/ui/view.h"
#include "tests/support/frame_fixture.h"
#include "toolbox/streams/ui_stream_extensions.h"

namespace toolbox {
namespace {

using eng::rx::Observable;
using eng::rx::Unit;
using eng::ui::View;

class ToolboxUIStreams : public eng::test::FrameFixture {
  protected:
    // With zero durations a show or hide is over within the two frames the tests step, so the
    // hidden count can be checked at a known point.
    View* MakeView() {
        View* view = Create("Screen")->AddComponent<View>();
        view->timing.showDuration = 0;
        view->timing.hideDuration = 0;
        return view;
    }
};

TEST_F(ToolboxUIStreams, EachViewStreamHearsOnlyItsCallback) {
    struct Case {
        std::string name;
        std::function<Observable<Unit>(View&)> stream;
        eng::Signal<>& (View::*event)();
    };
    const std::vector<Case> cases = {
        {"visible", UIStreamExtensions::OnVisibleObservable, &View::OnVisible},
        {"show", UIStreamExtensions::OnShowObservable, &View::OnShow},
        {"hidden", UIStreamExtensions::OnHiddenObservable, &View::OnHidden},
        {"hide", UIStreamExtensions::OnHideObservable, &View::OnHide},
    };
    // One view serves all rows, so each row has to dispose both of its subscriptions for the next
    // to start from zero handlers.
    View* view = MakeView();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        eng::Signal<>& own = (view->*c.event)();
        Observable<Unit> stream = c.stream(*view);
        EXPECT_EQ(own.HandlerCount(), 0u);
        int a = 0, b = 0;
        auto first = stream.Subscribe([&](Unit) { ++a; });
        auto second = stream.Subscribe([&](Unit) { ++b; });
        EXPECT_EQ(own.HandlerCount(), 2u);
        // Raises all four signals, the row's own among them, and the line after raises that one
        // again. A stream tied to its own signal counts 2; one that listened to all four would
        // count 5.
        for (const Case& other : cases) (view->*other.event)().Emit();
        own.Emit();
        EXPECT_EQ(a, 2);
        EXPECT_EQ(b, 2);
        first->Dispose();
        EXPECT_EQ(own.HandlerCount(), 1u);
        own.Emit();
        EXPECT_EQ(a, 2);
        EXPECT_EQ(b, 3);
        second->Dispose();
        EXPECT_EQ(own.HandlerCount(), 0u);
    }
}

TEST_F(ToolboxUIStreams, HiddenStreamFiresOncePerHideAndOutlivesTheView) {
    View* view = MakeView();
    // Gives the view its first frame before anyone subscribes, so whatever it raises on starting
    // is not counted.
    Step();
    int hidden = 0;
    auto subscription = UIStreamExtensions::OnHiddenObservable(*view).Subscribe([&](Unit) { ++hidden; });
    for (int i = 1; i <= 2; ++i) {
        view->Hide();
        Step(2);
        EXPECT_EQ(hidden, i);
        view->Show();
        Step(2);
        EXPECT_EQ(hidden, i);
    }
    // Made while the view still exists but subscribed to only after it is freed, since the factory
    // needs a live view to refer to.
    Observable<Unit> stream = UIStreamExtensions::OnHiddenObservable(*view);
    world().Destroy(&view->Object());
    Step();  // the view's memory is freed
    subscription->Dispose();
    // A stream of a view that is gone says nothing.
    auto late = stream.Subscribe([&](Unit) { ++hidden; });
    late->Dispose();
    // The total is still that of the two hides: neither destroying the view nor the late
    // subscription added to it.
    EXPECT_EQ(hidden, 2);
}

TEST_F(ToolboxUIStreams, ClicksGiveTheButtonAndSignalsReachEverySubscriber) {
    auto* button = Create("Buy")->AddComponent<eng::ui::Button>();
    std::vector<eng::ui::Button*> clicks;
    auto subscription = UIStreamExtensions::OnClickedAsObservable(*button).Subscribe(
        [&](eng::ui::Button* b) { clicks.push_back(b); });
    EXPECT_EQ(button->OnClick().HandlerCount(), 1u);
    ASSERT_TRUE(button->Click());
    // The signal carries no argument, so the button pointer that subscribers receive is supplied
    // by the stream.
    button->OnClick().Emit();
    EXPECT_EQ(clicks, (std::vector<eng::ui::Button*>{button, button}));
    subscription->Dispose();
    EXPECT_EQ(button->OnClick().HandlerCount(), 0u);

    // Each subscriber is handed the stream's own record of the raise.
    auto signal = eng::assets::CreateBlank<eng::ui::SignalStream>("Tutorial");
    Observable<const eng::ui::SignalRecord*> signals = UIStreamExtensions::OnSignalAsObservable(*signal);
    std::vector<const eng::ui::SignalRecord*> a, b;
    const eng::ui::SignalRecord* raised = nullptr;
    // Connected ahead of the streams so that raised is already set when the second subscriber
    // compares against it; this relies on handlers running in the order they were connected.
    auto own = signal->OnSignal().Connect([&](const eng::ui::SignalRecord& r) { raised = &r; });
    auto first = signals.Subscribe([&](const eng::ui::SignalRecord* r) { a.push_back(r); });
    auto second = signals.Subscribe([&](const eng::ui::SignalRecord* r) {
        b.push_back(r);
        EXPECT_EQ(r, raised);
        EXPECT_EQ(r->stream, signal.get());
        EXPECT_EQ(r->sender, button);
    });
    signal->Raise(button);
    first->Dispose();
    signal->Raise(button);
    EXPECT_EQ(a.size(), 1u);
    EXPECT_EQ(b.size(), 2u);
    // Equal addresses show that both subscribers were given the same record and not copies of it.
    // The records are not read here, after the raise has ended.
    EXPECT_EQ(a[0], b[0]);
    second->Dispose();
    own->Dispose();
    EXPECT_TRUE(signal->OnSignal().Empty());
}

}  // namespace
}  // namespace toolbox

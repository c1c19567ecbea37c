/*
 * Feeds hand-driven subjects and properties through the stream operators and checks what comes
 * out, when completion arrives and whether the upstream is let go. Single-stream operators run
 * through RunPipe with the same six integers; operators that join streams, react to a second one
 * or end during Subscribe have their own tests with pushes in a fixed order. HasObservers on a
 * source is the recurring probe: it turns false once no downstream subscription holds on.
 */
#include "engine/rx/reactive_property.h"
#include "engine/rx/subject.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// Text then number; also keeps g++ 12's -Wrestrict false alarm on
// `"literal" + std::string` out of release builds.
template <class V>
std::string Tagged(std::string text, V value) {
    text += std::to_string(value);
    return text;
}


using eng::rx::Observable;
using eng::rx::ReactiveProperty;
using eng::rx::ReplaySubject;
using eng::rx::Subject;

struct Outcome {
    std::vector<int> values;
    bool completed = false;
};

// Builds the pipeline on a fresh subject, pushes the whole input even if the pipeline ends early,
// and returns what was heard. Values after an early end must therefore be ignored: Take(2) leaves
// {1, 2} although four more follow.
Outcome RunPipe(const std::function<Observable<int>(Observable<int>)>& pipeline, std::vector<int> input) {
    Subject<int> source;
    Outcome out;
    auto sub = pipeline(source.AsObservable())
                   .Subscribe([&](const int& v) { out.values.push_back(v); }, [&] { out.completed = true; });
    for (int v : input) source.OnNext(v);
    // A pipeline that completed by itself must already have left the source; one still running
    // must still be on it.
    EXPECT_EQ(source.HasObservers(), !out.completed);
    sub->Dispose();
    EXPECT_FALSE(source.HasObservers());
    return out;
}

TEST(RxOperators, ValueOperators) {
    using Pipe = std::function<Observable<int>(Observable<int>)>;
    struct Case {
        const char* name;
        Pipe pipe;
        std::vector<int> values;
        bool completed;
    };
    int seen = 0;
    // In the chain, Skip(1) leaves 2 to 6, Where drops 3 and Take(3) ends on 2, 4, 5, so 6 does
    // not get through. TakeWhile completes on the first value that fails, here 3, without passing
    // it on; Take(0) completes without any value.
    const Case cases[] = {
        {"where", [](auto s) { return s.Where([](int v) { return v % 2 == 0; }); }, {2, 4, 6}, false},
        {"select", [](auto s) { return s.Select([](int v) { return v * 10; }); }, {10, 20, 30, 40, 50, 60}, false},
        {"do", [&](auto s) { return s.Do([&](int) { ++seen; }); }, {1, 2, 3, 4, 5, 6}, false},
        {"skip", [](auto s) { return s.Skip(4); }, {5, 6}, false},
        {"take", [](auto s) { return s.Take(2); }, {1, 2}, true},
        {"take 0", [](auto s) { return s.Take(0); }, {}, true},
        {"first", [](auto s) { return s.First(); }, {1}, true},
        {"first pred", [](auto s) { return s.First([](int v) { return v > 3; }); }, {4}, true},
        {"take while", [](auto s) { return s.TakeWhile([](int v) { return v < 3; }); }, {1, 2}, true},
        {"chain", [](auto s) { return s.Skip(1).Where([](int v) { return v != 3; }).Take(3); }, {2, 4, 5}, true},
    };
    for (const auto& c : cases) {
        const Outcome out = RunPipe(c.pipe, {1, 2, 3, 4, 5, 6});
        EXPECT_EQ(out.values, c.values) << c.name;
        EXPECT_EQ(out.completed, c.completed) << c.name;
    }
    EXPECT_EQ(seen, 6);
}

// Both sources hand over a value inside Subscribe, 3 from the replay and 4 from the property, so
// First completes before that call returns. The later 5 and 6 would show up in got if either
// source were still connected.
TEST(RxOperators, FirstFiringDuringSubscribeLetsGoOfTheSource) {
    ReplaySubject<int> replay;
    replay.OnNext(3);
    ReactiveProperty<int> property(4);
    std::vector<int> got;
    auto a = replay.AsObservable().First().Subscribe([&](const int& v) { got.push_back(v); });
    auto b = property.AsObservable().First().Subscribe([&](const int& v) { got.push_back(v); });
    EXPECT_FALSE(replay.HasObservers());
    EXPECT_FALSE(property.HasObservers());
    replay.OnNext(5);
    property.SetValue(6);
    a->Dispose();
    b->Dispose();
    EXPECT_EQ(got, (std::vector<int>{3, 4}));
}

TEST(RxOperators, TakeUntilFiringDuringADelivery) {
    Subject<int> source;
    Subject<std::string> stop;
    std::vector<std::string> log;
    auto sub = source.AsObservable()
                   .TakeUntil(stop.AsObservable())
                   .Subscribe(
                       [&](const int& v) {
                           log.push_back(std::to_string(v));
                           // Fires the trigger from within the delivery of 2. The value was logged
                           // first, so "done" follows "2", and the 3 finds nobody.
                           if (v == 2) stop.OnNext("now");
                       },
                       [&] { log.push_back("done"); });
    for (int v : {1, 2, 3}) source.OnNext(v);
    EXPECT_EQ(log, (std::vector<std::string>{"1", "2", "done"}));
    EXPECT_FALSE(source.HasObservers());
    EXPECT_FALSE(stop.HasObservers());
    sub->Dispose();

    // A trigger that fires while subscribing ends the stream before the source is touched.
    ReactiveProperty<int> already(1);
    bool done = false;
    source.AsObservable().TakeUntil(already.AsObservable()).Subscribe([](const int&) { FAIL(); }, [&] { done = true; });
    EXPECT_TRUE(done);
    EXPECT_FALSE(source.HasObservers());
    EXPECT_FALSE(already.HasObservers());
}

TEST(RxOperators, SwitchFollowsTheLatestInnerStream) {
    Subject<Observable<int>> outer;
    Subject<int> x, y;
    std::vector<int> got;
    bool done = false;
    auto sub = eng::rx::Switch(outer.AsObservable()).Subscribe([&](const int& v) { got.push_back(v); }, [&] { done = true; });
    outer.OnNext(x.AsObservable());
    x.OnNext(1);
    // Replaces x by y: x loses its observer at once, so the 2 pushed to it goes unheard.
    outer.OnNext(y.AsObservable());
    EXPECT_FALSE(x.HasObservers());
    x.OnNext(2);
    y.OnNext(3);
    // The end of the outer stream leaves the current inner one running; the result completes when
    // y does as well.
    outer.OnCompleted();
    EXPECT_FALSE(done);
    y.OnCompleted();
    EXPECT_TRUE(done);
    EXPECT_EQ(got, (std::vector<int>{1, 3}));
    sub->Dispose();
}

TEST(RxOperators, MergeInterleavesAndCompletesWhenAllHave) {
    Subject<int> a, b;
    std::vector<int> got;
    bool done = false;
    auto sub = eng::rx::Merge(a.AsObservable(), b.AsObservable()).Subscribe([&](const int& v) { got.push_back(v); }, [&] { done = true; });
    a.OnNext(1);
    b.OnNext(2);
    a.OnCompleted();
    b.OnNext(3);
    EXPECT_FALSE(done);
    b.OnCompleted();
    EXPECT_TRUE(done);
    EXPECT_EQ(got, (std::vector<int>{1, 2, 3}));
    sub->Dispose();
}

// The first subscriber connects to the source, b joins that connection, the last to leave drops
// it, and c then connects afresh. Do sits above Share, so upstreamCalls is 3 for three pushes;
// without sharing it would be 4, as a and b both hear the 1.
TEST(RxOperators, ShareMakesOneUpstreamSubscription) {
    Subject<int> source;
    int upstreamCalls = 0;
    auto shared = source.AsObservable().Do([&](int) { ++upstreamCalls; }).Share();
    std::vector<std::string> log;
    auto a = shared.Subscribe([&](const int& v) { log.push_back(Tagged("a", v)); });
    auto b = shared.Subscribe([&](const int& v) { log.push_back(Tagged("b", v)); });
    source.OnNext(1);
    a->Dispose();
    source.OnNext(2);
    b->Dispose();
    EXPECT_FALSE(source.HasObservers());
    auto c = shared.Subscribe([&](const int& v) { log.push_back(Tagged("c", v)); });
    source.OnNext(3);
    c->Dispose();
    EXPECT_EQ(upstreamCalls, 3);
    EXPECT_EQ(log, (std::vector<std::string>{"a1", "b1", "b2", "c3"}));

    // A shared stream used as a temporary keeps its subscriber hearing.
    auto d = source.AsObservable().Share().Subscribe([&](const int& v) { log.push_back(Tagged("d", v)); });
    source.OnNext(4);
    d->Dispose();
    EXPECT_FALSE(source.HasObservers());
    EXPECT_EQ(log.back(), "d4");
}

// TakeUntil makes the chain depend on two subjects. Both are destroyed while sub is live, and
// Dispose then has to cope with their absence and with being called twice.
TEST(RxOperators, DisposingAChainAfterItsSourceIsGone) {
    auto source = std::make_unique<Subject<int>>();
    auto other = std::make_unique<Subject<int>>();
    auto chain = source->AsObservable().Where([](int) { return true; }).Take(5).TakeUntil(other->AsObservable()).Share();
    auto sub = chain.Subscribe([](const int&) {});
    source.reset();
    other.reset();
    sub->Dispose();
    sub->Dispose();
}

TEST(RxOperators, PipeAppliesAnyFunctionOfAStream) {
    Subject<int> source;
    std::vector<int> got;
    auto doubled = [](const Observable<int>& s) { return s.Select([](int v) { return v * 2; }); };
    // The brackets are needed because member access binds tighter than |; without them Subscribe
    // would be looked up on doubled.
    auto sub = (source.AsObservable() | doubled).Subscribe([&](const int& v) { got.push_back(v); });
    source.OnNext(4);
    EXPECT_EQ(got, (std::vector<int>{8}));
    sub->Dispose();
}

}  // namespace

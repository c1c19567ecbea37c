/*
 * Pushes values into subjects and checks who hears what, also when handlers push again, subscribe,
 * dispose, throw or destroy the subject in mid-delivery. Plain subjects pass on live values and a
 * completion; replay subjects also hand a newcomer the kept values inside Subscribe. The logs
 * record arrivals in order, so one list comparison covers order, omissions and repeats.
 */
#include "engine/rx/subject.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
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


using eng::DisposablePtr;
using eng::rx::ReplaySubject;
using eng::rx::Subject;

struct Recorder {
    std::vector<std::string> lines;
    auto Logger(std::string name) {
        // Keeps a pointer to this recorder and its own copy of the name, so the recorder has to
        // stay in place while the observer can be called.
        return [this, name](const int& v) { lines.push_back(name + std::to_string(v)); };
    }
};

// On 1, A ends C and pushes 2, which runs to its end inside A's handler: A2 and B2 precede B1. C
// is gone before its turn. D, added by B during the delivery of 1, misses that value and first
// hears 3.
TEST(RxSubject, NestedPushNewcomerAndDisposalDuringDelivery) {
    Subject<int> subject;
    Recorder rec;
    DisposablePtr c, d;
    subject.Subscribe([&](const int& v) {
        rec.lines.push_back(Tagged("A", v));
        if (v == 1) {
            c->Dispose();
            subject.OnNext(2);
        }
    });
    subject.Subscribe([&](const int& v) {
        rec.lines.push_back(Tagged("B", v));
        if (v == 1) d = subject.Subscribe(rec.Logger("D"));
    });
    c = subject.Subscribe(rec.Logger("C"));

    subject.OnNext(1);
    subject.OnNext(3);
    EXPECT_EQ(rec.lines, (std::vector<std::string>{"A1", "A2", "B2", "B1", "A3", "B3", "D3"}));
}

TEST(RxSubject, HandlerExceptionReachesPusherAndSubscriptionsKeepWorking) {
    Subject<int> subject;
    Recorder rec;
    subject.Subscribe([&](const int& v) {
        rec.lines.push_back(Tagged("A", v));
        if (v == 1) throw std::runtime_error("boom");
        if (v == 5) subject.OnNext(1);  // the nested failure escapes both deliveries
    });
    auto b = subject.Subscribe(rec.Logger("B"));

    EXPECT_THROW(subject.OnNext(1), std::runtime_error);
    subject.OnNext(2);
    EXPECT_THROW(subject.OnNext(5), std::runtime_error);
    // A removal during a later delivery is still deferred and then done.
    auto c = subject.Subscribe([&](const int&) { b->Dispose(); });
    subject.OnNext(3);
    subject.OnNext(4);
    EXPECT_EQ(rec.lines, (std::vector<std::string>{"A1", "A2", "B2", "A5", "A1", "A3", "B3", "A4"}));
}

// Disposals outside a delivery drop their entries lazily: each observer still
// goes at once with what it holds, and the rest hear in their order.
TEST(RxSubject, ManyDisposalsReleaseTheirObserversAndKeepTheOrder) {
    Subject<int> subject;
    std::vector<eng::DisposablePtr> subscriptions;
    std::vector<std::weak_ptr<int>> held;
    std::string heard;
    for (int i = 0; i < 10; ++i) {
        // The loop's own token ends with each round, leaving the observer's copy as the sole
        // owner; expired() right after Dispose thus shows that the observer was destroyed, not
        // just silenced.
        auto token = std::make_shared<int>(i);
        held.push_back(token);
        subscriptions.push_back(subject.Subscribe([token, &heard](const int&) { heard += std::to_string(*token); }));
    }
    for (int i : {9, 0, 4, 5, 6, 1}) {
        subscriptions[static_cast<std::size_t>(i)]->Dispose();
        EXPECT_TRUE(held[static_cast<std::size_t>(i)].expired()) << i;
    }
    subject.OnNext(0);
    EXPECT_EQ(heard, "2378");
    // The newcomer goes to the end although earlier entries were dropped; with 3 gone the second
    // push adds "278n".
    subscriptions.push_back(subject.Subscribe([&heard](const int&) { heard += "n"; }));
    subscriptions[3]->Dispose();
    subject.OnNext(0);
    EXPECT_EQ(heard, "2378278n");
}

TEST(RxSubject, DisposingAfterTheSubjectIsGoneDoesNothing) {
    auto subject = std::make_unique<Subject<int>>();
    auto direct = subject->Subscribe([](const int&) {});
    auto viaStream = subject->AsObservable().Subscribe([](const int&) {});
    auto stream = subject->AsObservable();
    subject.reset();
    direct->Dispose();
    viaStream->Dispose();
    auto late = stream.Subscribe([](const int&) { FAIL(); });
    late->Dispose();
}

TEST(RxSubject, DestroyedByItsOwnHandlerFinishesTheDelivery) {
    auto subject = std::make_unique<Subject<int>>();
    int later = 0;
    // The subject is destroyed while its OnNext is still running; the second observer must get the
    // value all the same.
    subject->Subscribe([&](const int&) { subject.reset(); });
    subject->Subscribe([&](const int&) { ++later; });
    subject->OnNext(1);
    EXPECT_EQ(later, 1);
    EXPECT_EQ(subject, nullptr);
}

TEST(RxSubject, CompletionTellsEveryoneOnceAndEndsTheStream) {
    Subject<int> subject;
    std::vector<std::string> log;
    subject.Subscribe([&](const int& v) { log.push_back(std::to_string(v)); }, [&] { log.push_back("done"); });
    subject.OnNext(1);
    subject.OnCompleted();
    // Neither this repeated completion nor the 2 after it reaches anyone; a subscriber who comes
    // later is told the completion within Subscribe, without a value.
    subject.OnCompleted();
    subject.OnNext(2);
    subject.Subscribe([&](const int&) { log.push_back("late value"); }, [&] { log.push_back("late done"); });
    EXPECT_EQ(log, (std::vector<std::string>{"1", "done", "late done"}));
    EXPECT_FALSE(subject.HasObservers());
}

TEST(RxReplaySubject, NewcomerHearsTheKeptValuesThenLiveOnes) {
    struct Case {
        std::size_t bound;
        std::vector<int> expected;
    };
    // The bound is how many of the latest values are kept: with 2, the newcomer gets 2 and 3 out
    // of 1, 2, 3, and then the live 4. A bound of 0 keeps none.
    const Case cases[] = {
        {ReplaySubject<int>::Unbounded, {1, 2, 3, 4}},
        {2, {2, 3, 4}},
        {0, {4}},
    };
    for (const auto& c : cases) {
        ReplaySubject<int> subject(c.bound);
        for (int v : {1, 2, 3}) subject.OnNext(v);
        std::vector<int> got;
        subject.Subscribe([&](const int& v) { got.push_back(v); });
        subject.OnNext(4);
        EXPECT_EQ(got, c.expected) << "bound " << c.bound;
    }
}

TEST(RxReplaySubject, ValuePushedDuringReplayReachesNewcomerOnceInOrder) {
    ReplaySubject<int> subject;
    subject.OnNext(1);
    subject.OnNext(2);
    std::vector<int> old, newcomer;
    subject.Subscribe([&](const int& v) { old.push_back(v); });
    subject.Subscribe([&](const int& v) {
        newcomer.push_back(v);
        // Pushed while 2 is still to be replayed: the 10 waits its turn for the newcomer and is
        // not given again as a kept value.
        if (v == 1) subject.OnNext(10);
    });
    EXPECT_EQ(newcomer, (std::vector<int>{1, 2, 10}));
    EXPECT_EQ(old, (std::vector<int>{1, 2, 10}));
}

TEST(RxReplaySubject, CompletedSubjectReplaysThenCompletes) {
    ReplaySubject<int> subject;
    subject.OnNext(7);
    subject.OnCompleted();
    std::vector<std::string> log;
    auto sub = subject.Subscribe([&](const int& v) { log.push_back(std::to_string(v)); }, [&] { log.push_back("done"); });
    EXPECT_EQ(log, (std::vector<std::string>{"7", "done"}));
    sub->Dispose();
}

TEST(RxReplaySubject, CompletedDuringTheReplayTellsTheNewcomer) {
    ReplaySubject<int> subject;
    subject.OnNext(1);
    std::vector<std::string> log;
    subject.Subscribe(
        [&](const int& v) {
            log.push_back(std::to_string(v));
            // The completion comes while the newcomer is still being replayed to, and must reach
            // it too, once and after the value.
            subject.OnCompleted();
        },
        [&] { log.push_back("done"); });
    EXPECT_EQ(log, (std::vector<std::string>{"1", "done"}));
}

TEST(RxReplaySubject, ExceptionDuringReplayLeavesNoSubscriber) {
    ReplaySubject<int> subject;
    subject.OnNext(1);
    int calls = 0;
    EXPECT_THROW(subject.Subscribe([&](const int&) {
        ++calls;
        throw std::runtime_error("x");
    }),
                 std::runtime_error);
    // Would raise calls to 2 if the failed Subscribe had left its observer behind.
    subject.OnNext(2);
    EXPECT_EQ(calls, 1);
}

}  // namespace

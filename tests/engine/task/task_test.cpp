/*
 * Checks the task type without a world: results are pushed by hand through a TaskCompletionSource
 * or a Subject, and a log records the order of events. A coroutine starts inside the call, and
 * completing what it waits for resumes it inside that completing call, so the expected logs fix
 * exact interleavings. Other tests follow a failure to its awaiter or, if nobody looked, to the
 * handler, and check that frames which can no longer be resumed are freed.
 */
#include "engine/task/first_value.h"
#include "engine/task/task.h"

#include "engine/log/log.h"
#include "engine/rx/reactive_property.h"
#include "engine/rx/subject.h"
#include "tests/support/unobserved_failures.h"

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


using eng::task::CompletedTask;
using eng::task::FirstValue;
using eng::task::Task;
using eng::task::TaskCompletionSource;
using eng::task::WhenAll;
using Log = std::vector<std::string>;

// Notes in the log when the coroutine frame holding it is destroyed.
struct FrameMark {
    Log* log;
    std::string name;
    ~FrameMark() { log->push_back(name + " freed"); }
};

// The task parameter is held by value in the coroutine frame, so it lives as long as the wait; log
// is a reference and must outlive the coroutine.
Task<int> Echo(Log& log, Task<int> input) {
    log.push_back("echo start");
    const int v = co_await input;
    log.push_back(Tagged("echo got ", v));
    co_return v + 1;
}

TEST(Tasks, HotStartAndInlineContinuation) {
    Log log;
    TaskCompletionSource<int> source;
    auto task = Echo(log, source.GetTask());
    log.push_back("returned");
    EXPECT_FALSE(task.IsCompleted());
    // Reading the result early throws; it does not wait.
    EXPECT_THROW(task.Result(), std::logic_error);
    source.SetResult(41);
    log.push_back("set");
    EXPECT_EQ(log, (Log{"echo start", "returned", "echo got 41", "set"}));
    EXPECT_EQ(task.Result(), 42);
}

TEST(Tasks, AwaitingACompletedTaskDoesNotSuspend) {
    Log log;
    // Named: a coroutine lambda's captures live in the lambda object.
    auto body = [&]() -> Task<void> {
        co_await CompletedTask();
        log.push_back("after completed");
        const int v = co_await eng::task::FromResult(3);
        log.push_back(Tagged("after result ", v));
    };
    auto task = body();
    // Logged last because neither await suspended, so the whole body ran inside the call.
    log.push_back("returned");
    EXPECT_TRUE(task.IsSucceeded());
    EXPECT_EQ(log, (Log{"after completed", "after result 3", "returned"}));
}

TEST(Tasks, ContinuesInsideASubjectDeliveryAfterLettingGoOfIt) {
    eng::rx::Subject<int> subject;
    Log log;
    // Wraps the subject so that the moment the await lets go of its subscription shows in the log.
    eng::rx::Observable<int> noted([&](eng::rx::Observer<int> o) {
        auto sub = subject.Subscribe(std::move(o));
        return eng::MakeDisposable([&log, sub] {
            log.push_back("disposed");
            sub->Dispose();
        });
    });
    auto body = [&]() -> Task<int> {
        auto aboveOne = [](int x) { return x > 1; };
        const int v = co_await FirstValue(noted, aboveOne);
        log.push_back(Tagged("got ", v));
        co_return v;
    };
    auto task = body();
    subject.Subscribe([&](const int& v) { log.push_back(Tagged("later subscriber ", v)); });
    subject.OnNext(1);
    // 1 failed the predicate. 2 passes: the subscription is disposed, the body goes on inside
    // OnNext(), and the delivery still reaches the later subscriber.
    subject.OnNext(2);
    log.push_back("pushed");
    EXPECT_EQ(log, (Log{"later subscriber 1", "disposed", "got 2", "later subscriber 2", "pushed"}));
    EXPECT_EQ(task.Result(), 2);
}

TEST(Tasks, FirstValueOfAPropertyGoesOnWithoutSuspending) {
    eng::rx::ReactiveProperty<int> p(7);
    auto body = [&]() -> Task<int> {
        // The property hands over its current value on subscribing, so there is nothing to wait
        // for and no observer stays behind.
        const int v = co_await FirstValue(p);
        co_return v;
    };
    auto task = body();
    EXPECT_EQ(task.Result(), 7);
    EXPECT_FALSE(p.HasObservers());
}

TEST(Tasks, FirstValueOfAStreamThatEndsFailsTheAwait) {
    eng::rx::Subject<int> subject;
    auto body = [&]() -> Task<int> {
        const int v = co_await FirstValue(subject);
        co_return v;
    };
    auto task = body();
    // Ending without a value leaves the await nothing to return, so it throws in the body and the
    // task fails.
    subject.OnCompleted();
    ASSERT_TRUE(task.IsFailed());
    EXPECT_THROW(task.Result(), std::runtime_error);
}

// gate is a copy that shares its state with the caller's, so a SetResult() out there releases this
// wait.
Task<void> Fails(TaskCompletionSource<void> gate) {
    co_await gate.GetTask();
    throw std::runtime_error("broken");
}

TEST(Tasks, FailureGoesToTheAwaiterNotTheCompleter) {
    eng::test::UnobservedFailures catcher;
    TaskCompletionSource<void> gate;
    Log log;
    auto failing = Fails(gate);
    auto body = [&]() -> Task<void> {
        try {
            co_await failing;
        } catch (const std::runtime_error& e) {
            log.push_back(std::string("caught ") + e.what());
        }
    };
    auto awaiter = body();
    // The exception is kept in the failing task and rethrown at the co_await, so the code that
    // completes the gate does not see it.
    EXPECT_NO_THROW(gate.SetResult());
    EXPECT_EQ(log, (Log{"caught broken"}));
    EXPECT_TRUE(awaiter.IsSucceeded());
    // The handles are dropped before the check, so a failure reported on release would be in the
    // list; having been awaited, it is not reported.
    failing = Task<void>();
    awaiter = Task<void>();
    EXPECT_TRUE(catcher.Messages().empty());
}

TEST(Tasks, UnobservedFailureGoesToTheHandlerOnce) {
    eng::test::UnobservedFailures catcher;
    {
        TaskCompletionSource<void> gate;
        Fails(gate);  // dropped: keeps running, nobody looks at its outcome
        gate.SetResult();
    }
    EXPECT_EQ(catcher.Messages(), (std::vector<std::string>{"broken"}));
    {
        TaskCompletionSource<void> gate;
        auto read = Fails(gate);
        gate.SetResult();
        // Reading Failure() counts as looking at the outcome, so the message count stays at 1.
        EXPECT_TRUE(read.Failure() != nullptr);
    }
    EXPECT_EQ(catcher.Messages().size(), 1u);
}

TEST(Tasks, DefaultFailureHandlerLogsAnError) {
    eng::log::Capture capture;
    {
        TaskCompletionSource<void> gate;
        Fails(gate);
        gate.SetResult();
    }
    EXPECT_TRUE(capture.Contains(eng::log::Level::Error, "broken"));
}

TEST(Tasks, DroppedTaskKeepsRunning) {
    Log log;
    TaskCompletionSource<int> source;
    Echo(log, source.GetTask());
    source.SetResult(1);
    EXPECT_EQ(log, (Log{"echo start", "echo got 1"}));
}

TEST(Tasks, WhenAll) {
    Log log;
    auto waiter = [&](std::vector<Task<int>> tasks) -> Task<void> {
        const auto values = co_await WhenAll(std::move(tasks));
        log.push_back(Tagged("all ", values.size()) + Tagged(" sum ", values[0] + values[1]));
    };
    waiter({eng::task::FromResult(1), eng::task::FromResult(2)});
    log.push_back("call returned");
    EXPECT_EQ(log, (Log{"all 2 sum 3", "call returned"}));

    eng::rx::Subject<int> first, second;
    // Results follow the order of the tasks, not of completion: second delivers 20 first, yet the
    // result is {10, 20}.
    auto pair = WhenAll(std::vector<Task<int>>{eng::task::AsTask(FirstValue(first)), eng::task::AsTask(FirstValue(second))});
    second.OnNext(20);
    first.OnNext(10);
    EXPECT_EQ(pair.Result(), (std::vector<int>{10, 20}));

    TaskCompletionSource<void> a, b;
    auto both = WhenAll(std::vector<Task<void>>{a.GetTask(), b.GetTask()});
    a.SetResult();
    EXPECT_FALSE(both.IsCompleted());
    b.SetResult();
    EXPECT_TRUE(both.IsSucceeded());

    TaskCompletionSource<void> c, d;
    auto failed = WhenAll(std::vector<Task<void>>{c.GetTask(), d.GetTask()});
    // One failure settles the whole, although c is never completed.
    d.TrySetFailure(std::make_exception_ptr(std::runtime_error("d failed")));
    EXPECT_TRUE(failed.IsFailed());
    EXPECT_THROW(failed.Result(), std::runtime_error);
}

// Logs "resumed" if inner completes and "freed" whenever the frame goes, so the log tells a
// finished wait from an abandoned one.
Task<void> WaitsOn(Log& log, std::string name, Task<void> inner) {
    FrameMark mark{&log, name};
    co_await inner;
    log.push_back(name + " resumed");
}

TEST(Tasks, FramesAwaitingAnAbandonedTaskAreFreed) {
    Log log;
    {
        // The source goes without a result, so inner can never go on; its frame is freed, which
        // abandons outer's wait in turn.
        TaskCompletionSource<void> source;
        auto inner = WaitsOn(log, "inner", source.GetTask());
        WaitsOn(log, "outer", inner);
    }
    EXPECT_EQ(log, (Log{"inner freed", "outer freed"}));
}

TEST(Tasks, TiedCoroutineIsNeverResumedAfterItsLifetimeEnds) {
    Log log;
    TaskCompletionSource<void> source;
    {
        eng::Lifetime lifetime;
        auto task = WaitsOn(log, "tied", source.GetTask());
        task.TieTo(lifetime);
    }
    source.SetResult();
    EXPECT_EQ(log, (Log{"tied freed"}));

    // Ended while running: it goes no further than its next await.
    log.clear();
    auto lifetime = std::make_unique<eng::Lifetime>();
    TaskCompletionSource<void> gate;
    auto body = [&]() -> Task<void> {
        FrameMark mark{&log, "self"};
        co_await eng::task::TieTo(*lifetime);
        // The body is still running, so its frame stays until the next await; by the time gate is
        // completed there is nothing left to resume.
        lifetime->Dispose();
        log.push_back("still running");
        co_await gate.GetTask();
        log.push_back("resumed");
    };
    body();
    gate.SetResult();
    EXPECT_EQ(log, (Log{"still running", "self freed"}));
}

TEST(Tasks, FinishedTiesDoNotPileUpInALongLivedLifetime) {
    eng::Lifetime lifetime;
    auto brief = [&]() -> Task<void> {
        co_await eng::task::TieTo(lifetime);
        co_await CompletedTask();
    };
    // Each call ties itself and finishes at once; had the ties stayed, the count would grow with
    // the 1000 calls.
    for (int i = 0; i < 1000; ++i) brief();
    EXPECT_EQ(lifetime.Count(), 1u);
}

}  // namespace

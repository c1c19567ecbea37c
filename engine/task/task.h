#pragma once
// Task<T>: a C++20 coroutine on the main thread. A task is hot: calling the
// coroutine runs it up to its first suspension. When it completes, its
// continuations run at once, inside the completing call. A failure is kept
// in the task and rethrown to whoever awaits it; one nobody looked at goes
// to the unobserved-failure handler when the last reference to the task goes.
//
// Inside a task coroutine `co_await` takes a Task<U> or an engine awaitable
// (FirstValue, WaitUntil, DelayFrames, ...). A coroutine tied to a lifetime
// (`TieTo`) is never resumed once that lifetime ends; its frame is freed. A
// coroutine whose first parameter is a component (a component's member
// function, or a function taking one) is tied to that component by itself.

#include "engine/core/component.h"
#include "engine/core/disposable.h"
#include "engine/task/resumer.h"

#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <type_traits>
#include <utility>
#include <vector>

namespace eng::task {

// Receives failures of tasks that were never awaited nor read. The default
// logs them at error level. Returns the previous handler; null restores the
// default.
using FailureHandler = std::function<void(std::exception_ptr)>;
FailureHandler SetUnobservedFailureHandler(FailureHandler handler);
void ReportUnobservedFailure(std::exception_ptr error) noexcept;

template <class T = void>
class Task;

namespace detail {

// Runs a callback continuation; an exception is logged, never passed to the
// code that completed the task.
void RunContinuation(const std::function<void()>& fn) noexcept;

struct StateBase {
    std::exception_ptr error;
    std::vector<std::function<void()>> continuations;
    std::weak_ptr<CoroControl> control;  // of the coroutine producing it, if any
    bool done = false;
    bool abandoned = false;  // its producer went away without completing it
    bool observed = false;

    StateBase() = default;
    StateBase(const StateBase&) = delete;
    StateBase& operator=(const StateBase&) = delete;
    ~StateBase() {
        if (error && !observed) ReportUnobservedFailure(error);
    }

    void RunContinuations() noexcept {
        while (!continuations.empty()) {
            auto list = std::move(continuations);
            continuations.clear();
            for (auto& fn : list) RunContinuation(fn);
        }
    }
    // Its awaiting coroutines can never be resumed: let them go.
    void Abandon() noexcept {
        if (done || abandoned) return;
        abandoned = true;
        auto list = std::move(continuations);
        continuations.clear();
    }
    void OnCompleted(std::function<void()> fn) {
        if (done)
            RunContinuation(fn);
        else if (!abandoned)
            continuations.push_back(std::move(fn));
    }
};

template <class T>
struct State : StateBase {
    std::optional<T> value;
    T Take() {
        observed = true;
        if (error) std::rethrow_exception(error);
        if (!value) throw std::logic_error("the result of a task that has not completed was asked for");
        if constexpr (std::is_copy_constructible_v<T>)
            return *value;
        else
            return std::move(*value);
    }
};
template <>
struct State<void> : StateBase {
    void Take() {
        observed = true;
        if (error) std::rethrow_exception(error);
        if (!done) throw std::logic_error("the result of a task that has not completed was asked for");
    }
};

template <class T>
using StatePtr = std::shared_ptr<State<T>>;

// Completes a state from outside a coroutine; the state is abandoned when the
// last copy goes away uncompleted.
template <class T>
struct Producer {
    explicit Producer(StatePtr<T> s) : state(std::move(s)) {}
    Producer(const Producer&) = delete;
    Producer& operator=(const Producer&) = delete;
    ~Producer() { state->Abandon(); }
    StatePtr<T> state;
};

// An engine awaitable: `bool await_ready()`, `bool Suspend(ResumerPtr)`
// (false: it completed while registering, go on at once) and `await_resume()`.
template <class A>
concept EngineAwaitable = requires(A a, ResumerPtr r) {
    { a.await_ready() } -> std::convertible_to<bool>;
    { a.Suspend(r) } -> std::convertible_to<bool>;
    a.await_resume();
};

template <class T>
struct TaskAwaiter {
    StatePtr<T> state;
    bool await_ready() const { return state->done; }
    bool Suspend(ResumerPtr r) {
        if (state->abandoned) return true;  // `r` dies here: the awaiting frame is let go
        state->continuations.push_back([r] { r->Resume(); });
        return true;
    }
    T await_resume() { return state->Take(); }
};

// Ties the running coroutine to a lifetime; does not suspend.
struct TieToLifetime {
    Lifetime* lifetime;
};

inline void Tie(const std::shared_ptr<CoroControl>& control, Lifetime& lifetime) {
    rx::ListenToLifetime(lifetime, control);
}

// Wraps every await in a task coroutine: it hands out resumers, and it
// destroys the frame instead of suspending once the coroutine is cancelled.
template <class A>
struct Guarded {
    A inner;
    std::shared_ptr<CoroControl> control;

    bool await_ready() { return !control->cancelled && inner.await_ready(); }
    bool await_suspend(std::coroutine_handle<> h) {
        auto c = control;  // `this` lives in the frame; keep what is needed
        if (c->cancelled) {
            c->frame = h;
            c->DestroyFrame();
            return true;
        }
        c->frame = h;
        const std::uint64_t mine = ++c->suspension;
        c->suspending = true;
        c->resumeAsked = c->dropAsked = false;
        auto resumer = std::make_shared<Resumer>(c, mine);
        bool suspended;
        try {
            suspended = inner.Suspend(resumer);
        } catch (...) {
            c->suspending = false;
            c->frame = {};
            resumer->MarkUsed();
            throw;
        }
        c->suspending = false;
        if (c->dropAsked) {
            c->DestroyFrame();
            return true;
        }
        if (!suspended || c->resumeAsked) {
            c->frame = {};
            resumer->MarkUsed();
            ++c->suspension;  // copies kept by the registration go stale
            return false;
        }
        // When nothing kept a copy, the await can never end: the frame goes now.
        resumer.reset();
        return true;
    }
    decltype(auto) await_resume() { return inner.await_resume(); }
};

template <class T>
class PromiseBase {
public:
    PromiseBase() : state_(std::make_shared<State<T>>()), control_(std::make_shared<CoroControl>()) {
        state_->control = control_;
    }
    // A component's own coroutine (a member function, or one taking the
    // component first) is tied to it: it would otherwise resume on a
    // destroyed component.
    template <class Self, class... Args>
    explicit PromiseBase(Self& self, Args&...) : PromiseBase() {
        if constexpr (std::is_base_of_v<Component, Self>)
            Tie(control_, const_cast<std::remove_const_t<Self>&>(self).GetLifetime());
    }
    ~PromiseBase() {
        control_->gone = true;
        control_->frame = {};
        if (!state_->done) state_->Abandon();
    }

    std::suspend_never initial_suspend() noexcept { return {}; }

    struct FinalAwaiter {
        bool await_ready() noexcept { return false; }
        template <class P>
        void await_suspend(std::coroutine_handle<P> h) noexcept {
            auto state = h.promise().state_;
            state->done = true;
            h.destroy();
            state->RunContinuations();
        }
        void await_resume() noexcept {}
    };
    FinalAwaiter final_suspend() noexcept { return {}; }

    void unhandled_exception() noexcept { state_->error = std::current_exception(); }

    template <class U>
    Guarded<TaskAwaiter<U>> await_transform(Task<U> task) {
        return {TaskAwaiter<U>{task.state_}, control_};
    }
    template <EngineAwaitable A>
    Guarded<std::decay_t<A>> await_transform(A&& awaitable) {
        return {std::forward<A>(awaitable), control_};
    }
    // Engine types made awaitable elsewhere (scene operations): found by
    // argument-dependent lookup of AsAwaitable.
    template <class X>
        requires(!EngineAwaitable<std::decay_t<X>>) && requires(X&& x) {
            { AsAwaitable(std::forward<X>(x)) } -> EngineAwaitable;
        }
    auto await_transform(X&& x) {
        using A = std::decay_t<decltype(AsAwaitable(std::forward<X>(x)))>;
        return Guarded<A>{AsAwaitable(std::forward<X>(x)), control_};
    }
    std::suspend_never await_transform(TieToLifetime tie) {
        Tie(control_, *tie.lifetime);
        return {};
    }

protected:
    StatePtr<T> state_;
    std::shared_ptr<CoroControl> control_;
};

template <class T>
struct Promise : PromiseBase<T> {
    using PromiseBase<T>::PromiseBase;
    Task<T> get_return_object();
    template <class U>
    void return_value(U&& value) {
        this->state_->value.emplace(std::forward<U>(value));
    }
};
template <>
struct Promise<void> : PromiseBase<void> {
    using PromiseBase<void>::PromiseBase;
    Task<void> get_return_object();
    void return_void() {}
};

}  // namespace detail

template <class T>
class Task {
public:
    using promise_type = detail::Promise<T>;
    using ValueType = T;

    // A task that never completes.
    Task() : state_(std::make_shared<detail::State<T>>()) { state_->abandoned = true; }
    explicit Task(detail::StatePtr<T> state) : state_(std::move(state)) {}

    bool IsCompleted() const { return state_->done; }
    bool IsFailed() const { return state_->done && state_->error != nullptr; }
    bool IsSucceeded() const { return state_->done && state_->error == nullptr; }
    // Its producer went away without completing it; it never will.
    bool IsAbandoned() const { return state_->abandoned; }

    // The result of a completed task; rethrows its failure. Counts as observed.
    T Result() const { return state_->Take(); }
    std::exception_ptr Failure() const {
        state_->observed = true;
        return state_->error;
    }

    // Runs `fn` when the task completes (at once if it has); never for a task
    // that is abandoned. Reading the outcome inside `fn` observes it.
    void OnCompleted(std::function<void()> fn) const { state_->OnCompleted(std::move(fn)); }

    // The coroutine behind this task is never resumed once `lifetime` ends.
    const Task& TieTo(Lifetime& lifetime) const {
        if (auto control = state_->control.lock()) detail::Tie(control, lifetime);
        return *this;
    }

private:
    template <class>
    friend class detail::PromiseBase;
    template <class>
    friend class TaskCompletionSource;
    detail::StatePtr<T> state_;
};

template <class T>
Task<T> detail::Promise<T>::get_return_object() {
    return Task<T>(this->state_);
}
inline Task<void> detail::Promise<void>::get_return_object() { return Task<void>(this->state_); }

// Inside a task coroutine: `co_await TieTo(GetLifetime());`.
inline detail::TieToLifetime TieTo(Lifetime& lifetime) { return {&lifetime}; }

// Completes a task from outside a coroutine: engine operations, callbacks.
// Copies share the task; when the last copy goes away uncompleted, the task
// is abandoned and the coroutines awaiting it are let go.
template <class T = void>
class TaskCompletionSource {
public:
    TaskCompletionSource()
        : producer_(std::make_shared<detail::Producer<T>>(std::make_shared<detail::State<T>>())) {}

    Task<T> GetTask() const { return Task<T>(producer_->state); }
    bool IsCompleted() const { return producer_->state->done; }

    template <class U = T>
        requires(!std::is_void_v<U>)
    bool TrySetResult(U value) {
        auto state = producer_->state;
        if (state->done) return false;
        state->value.emplace(std::move(value));
        state->done = true;
        state->RunContinuations();
        return true;
    }
    template <class U = T>
        requires std::is_void_v<U>
    bool TrySetResult() {
        auto state = producer_->state;
        if (state->done) return false;
        state->done = true;
        state->RunContinuations();
        return true;
    }
    bool TrySetFailure(std::exception_ptr error) {
        auto state = producer_->state;
        if (state->done) return false;
        state->error = std::move(error);
        state->done = true;
        state->RunContinuations();
        return true;
    }
    template <class... A>
    void SetResult(A&&... value) {
        TrySetResult(std::forward<A>(value)...);
    }

private:
    std::shared_ptr<detail::Producer<T>> producer_;
};

inline Task<void> CompletedTask() {
    TaskCompletionSource<void> source;
    source.TrySetResult();
    return source.GetTask();
}

template <class T>
Task<T> FromResult(T value) {
    TaskCompletionSource<T> source;
    source.TrySetResult(std::move(value));
    return source.GetTask();
}

// Any engine awaitable as a task, to store it or pass it to WhenAll:
// `AsTask(FirstValue(stream))`.
template <detail::EngineAwaitable A>
auto AsTask(A awaitable) -> Task<std::decay_t<decltype(awaitable.await_resume())>> {
    using R = std::decay_t<decltype(awaitable.await_resume())>;
    if constexpr (std::is_void_v<R>) {
        co_await std::move(awaitable);
    } else {
        R value = co_await std::move(awaitable);
        co_return value;
    }
}

// Completes when every task has (at once when all already are); fails with
// the first failure as soon as one fails.
Task<void> WhenAll(std::vector<Task<void>> tasks);

template <class T>
Task<std::vector<T>> WhenAll(std::vector<Task<T>> tasks) {
    struct Gather {
        TaskCompletionSource<std::vector<T>> source;
        std::vector<Task<T>> tasks;
        std::size_t left = 0;
    };
    auto gather = std::make_shared<Gather>();
    gather->left = tasks.size();
    gather->tasks = tasks;
    if (tasks.empty()) gather->source.TrySetResult(std::vector<T>{});
    auto result = gather->source.GetTask();
    for (auto& t : tasks) {
        // Each continuation holds the gathering; it ends when they are all gone.
        t.OnCompleted([gather, t] {
            if (auto error = t.Failure()) {
                gather->source.TrySetFailure(error);
                return;
            }
            if (--gather->left > 0 || gather->source.IsCompleted()) return;
            std::vector<T> values;
            values.reserve(gather->tasks.size());
            for (auto& each : gather->tasks) values.push_back(each.Result());
            gather->tasks.clear();
            gather->source.TrySetResult(std::move(values));
        });
    }
    return result;
}

}  // namespace eng::task

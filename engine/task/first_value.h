/*
 * Suspends a coroutine until a stream hands over a wanted value or completes. Suspend subscribes
 * with callbacks that write to a Shared block, which they own together with the awaiter, so they
 * never touch the awaiter itself. Whichever outcome comes first sets `ended`, and later ones are
 * ignored. await_resume then moves the value out, or throws when there is none.
 */
#pragma once
// `co_await FirstValue(stream[, predicate])`: the first value (that passes
// the predicate). The subscription is disposed before the coroutine goes on;
// a value handed during subscribing (a property's current value) goes on at
// once without suspending. A stream that completes first fails the await.

#include "engine/rx/observable.h"
#include "engine/task/task.h"

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <utility>

namespace eng::task {

template <class T>
class FirstValueAwaiter {
public:
    FirstValueAwaiter(rx::Observable<T> source, std::function<bool(const T&)> predicate)
        : source_(std::move(source)), predicate_(std::move(predicate)), shared_(std::make_shared<Shared>()) {}
    FirstValueAwaiter(FirstValueAwaiter&&) = default;
    FirstValueAwaiter& operator=(FirstValueAwaiter&&) = default;
    // The awaiting frame is destroyed (its owner is gone): stop listening.
    ~FirstValueAwaiter() {
        // A moved-from awaiter has a null shared_. The slot is emptied before Dispose runs, so
        // nothing that Dispose sets off can find the subscription and dispose it twice.
        if (shared_ && shared_->subscription) std::exchange(shared_->subscription, nullptr)->Dispose();
    }

    // Only subscribing can show whether a value is already there, so the answer is left to
    // Suspend, which returns false in that case.
    bool await_ready() const { return false; }

    bool Suspend(detail::ResumerPtr resumer) {
        auto shared = shared_;
        // Marks callbacks that run inside Subscribe, when `subscription` is not stored yet. finish
        // then does nothing and the code after Subscribe takes over.
        shared->subscribing = true;
        auto predicate = predicate_;
        // Resume may run the coroutine on and free the awaiter, so this works on captured copies
        // and not on `this`.
        auto finish = [shared, resumer] {
            if (shared->subscribing) return;
            if (auto sub = std::exchange(shared->subscription, nullptr)) sub->Dispose();
            resumer->Resume();
        };
        auto source = std::move(source_);  // not held across the wait
        auto subscription = source.Subscribe(rx::Observer<T>{[shared, predicate, finish](const T& v) {
                                                                  if (shared->ended) return;
                                                                  // A rejected value leaves `ended` false and the wait
                                                                  // goes on: with a predicate v > 3, the values 2, 3,
                                                                  // 5 give 5.
                                                                  if (predicate && !predicate(v)) return;
                                                                  shared->ended = true;
                                                                  shared->value.emplace(v);
                                                                  finish();
                                                              },
                                                              [shared, finish] {
                                                                  if (shared->ended) return;
                                                                  shared->ended = true;
                                                                  finish();
                                                              }});
        shared->subscribing = false;
        // The outcome came during Subscribe, so the subscription is dropped here and never stored.
        if (shared->ended) {
            subscription->Dispose();
            return false;
        }
        shared->subscription = std::move(subscription);
        return true;
    }

    T await_resume() {
        // Completion sets `ended` but no value, so an empty optional means the stream ended first.
        if (!shared_->value) throw std::runtime_error("the stream completed without a value");
        return std::move(*shared_->value);
    }

private:
    struct Shared {
        std::optional<T> value;
        DisposablePtr subscription;
        bool subscribing = false;
        bool ended = false;
    };
    rx::Observable<T> source_;
    std::function<bool(const T&)> predicate_;
    std::shared_ptr<Shared> shared_;
};

template <class T>
FirstValueAwaiter<T> FirstValue(rx::Observable<T> source) {
    // The null predicate becomes an empty std::function, which the value callback tests before
    // calling, so the first value passes.
    return FirstValueAwaiter<T>(std::move(source), nullptr);
}
template <class T, class Pred>
FirstValueAwaiter<T> FirstValue(rx::Observable<T> source, Pred predicate) {
    return FirstValueAwaiter<T>(std::move(source), std::function<bool(const T&)>(std::move(predicate)));
}

// Subjects, properties and collections' streams, without AsObservable().
template <class S>
    requires requires(const S& s) { s.AsObservable(); }
auto FirstValue(const S& source) {
    return FirstValue(source.AsObservable());
}
template <class S, class Pred>
    requires requires(const S& s) { s.AsObservable(); }
auto FirstValue(const S& source, Pred predicate) {
    return FirstValue(source.AsObservable(), std::move(predicate));
}

}  // namespace eng::task

#pragma once
// A value that tells its subscribers when it changes. A newcomer is
// registered, then handed the current value at once. Setting an equal value
// says nothing (NaN counts as equal to NaN). When a handler sets a newer value
// while an older one is being told, the newer one is told to everybody and
// the telling of the older one stops: no subscriber hears a stale value after
// a newer one, and everybody's last value is the current one.

#include "engine/rx/observable.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

namespace eng::rx {

template <class T>
bool SameValue(const T& a, const T& b) {
    if constexpr (std::is_floating_point_v<T>)
        return a == b || (a != a && b != b);
    else
        return a == b;
}

// What a property's owner hands out: readable and observable, not settable.
template <class T>
class IReadOnlyReactiveProperty {
public:
    virtual ~IReadOnlyReactiveProperty() = default;
    virtual const T& Value() const = 0;
    virtual DisposablePtr Subscribe(Observer<T> observer) const = 0;
    DisposablePtr Subscribe(std::function<void(const T&)> onNext, std::function<void()> onCompleted = {}) const {
        return Subscribe(Observer<T>{std::move(onNext), std::move(onCompleted)});
    }
    // Holds the property weakly: once it is gone the stream says nothing.
    virtual Observable<T> AsObservable() const = 0;
};

template <class T>
class ReactiveProperty final : public IReadOnlyReactiveProperty<T> {
public:
    ReactiveProperty() : ReactiveProperty(T{}) {}
    explicit ReactiveProperty(T initial) : value_(initial), state_(::eng::detail::MakePooledShared<State>(std::move(initial))) {}
    ReactiveProperty(const ReactiveProperty&) = delete;
    ReactiveProperty& operator=(const ReactiveProperty&) = delete;
    // Subscribers follow the moved property; a moved-from one is only destroyed or assigned.
    ReactiveProperty(ReactiveProperty&&) noexcept = default;
    ReactiveProperty& operator=(ReactiveProperty&& other) noexcept {
        if (this != &other) {
            if (state_) state_->Release(state_);
            value_ = std::move(other.value_);
            state_ = std::move(other.state_);
        }
        return *this;
    }
    ~ReactiveProperty() override {
        if (state_) state_->Release(state_);
    }

    const T& Value() const override { return value_; }
    bool HasObservers() const { return state_->LiveCount() > 0; }

    void SetValue(T value) {
        if (SameValue(value_, value)) return;
        value_ = value;
        State& s = *state_;
        s.value = value;
        const std::uint64_t mine = ++s.version;
        s.Deliver(value, [&s, mine] { return s.version == mine; });
    }
    ReactiveProperty& operator=(T value) {
        SetValue(std::move(value));
        return *this;
    }

    DisposablePtr Subscribe(Observer<T> observer) const override {
        auto state = state_;  // the handler may destroy this property
        return SubscribeTo(state, std::move(observer));
    }
    using IReadOnlyReactiveProperty<T>::Subscribe;

    Observable<T> AsObservable() const override {
        std::weak_ptr<State> weak = state_;
        return Observable<T>([weak](Observer<T> o) -> DisposablePtr {
            auto state = weak.lock();
            if (!state) return EmptyDisposable();
            return SubscribeTo(state, std::move(o));
        });
    }
    operator Observable<T>() const { return AsObservable(); }

    const IReadOnlyReactiveProperty<T>& ReadOnly() const { return *this; }

private:
    struct State : detail::SubscriberList<T> {
        explicit State(T initial) : value(std::move(initial)) {}
        T value;
        std::uint64_t version = 0;
    };

    static DisposablePtr SubscribeTo(const std::shared_ptr<State>& state, Observer<T> o) {
        const auto id = state->Add(std::move(o));
        auto* node = state->Find(id);
        const T current = state->value;
        try {
            typename detail::SubscriberList<T>::DeliveryScope scope(*state);
            node->observer.next(current);
        } catch (...) {
            state->Remove(id);
            throw;
        }
        return ::eng::detail::MakePooledShared<detail::ListSubscription<detail::SubscriberList<T>>>(state, id);
    }

    // The value is kept here as well as in the shared state: reading it, or
    // setting an equal one, then touches only the owner's memory, which every
    // frame's readers have at hand already.
    T value_;
    std::shared_ptr<State> state_;
};

}  // namespace eng::rx

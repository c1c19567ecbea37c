#pragma once
// Subjects: streams pushed by hand. Delivery is synchronous, in subscription
// order, to the subscribers present when the value was pushed; a value pushed
// by a handler is told in full before the outer telling goes on. A handler's
// exception ends that telling and reaches the pusher; every subscription
// stays registered.

#include "engine/rx/observable.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <limits>
#include <memory>
#include <utility>

namespace eng::rx {

namespace detail {

template <class T>
struct SubjectList : SubscriberList<T> {
    bool completed = false;
};

template <class T, class List>
DisposablePtr SubscribeToList(const std::shared_ptr<List>& list, Observer<T> o) {
    if (list->completed) {
        if (o.completed) o.completed();
        return EmptyDisposable();
    }
    const auto id = list->Add(std::move(o));
    return ::eng::detail::MakePooledShared<ListSubscription<SubscriberList<T>>>(list, id);
}

}  // namespace detail

template <class T>
class Subject {
public:
    Subject() = default;
    Subject(const Subject&) = delete;
    Subject& operator=(const Subject&) = delete;
    // Subscribers follow the moved subject; a moved-from one is only destroyed or assigned.
    Subject(Subject&&) noexcept = default;
    Subject& operator=(Subject&& other) noexcept {
        if (this != &other) {
            if (list_) list_->Release(list_);
            list_ = std::move(other.list_);
        }
        return *this;
    }
    ~Subject() {
        if (list_) list_->Release(list_);
    }

    void OnNext(const T& value) {
        if (!list_->completed) list_->Deliver(value);
    }
    // Tells completion and lets go of every subscriber; later values are
    // ignored, later subscribers are told completion at once.
    void OnCompleted() {
        if (list_->completed) return;
        list_->completed = true;
        list_->Complete();
    }
    bool IsCompleted() const { return list_->completed; }
    bool HasObservers() const { return list_->LiveCount() > 0; }

    DisposablePtr Subscribe(Observer<T> observer) const { return detail::SubscribeToList<T>(list_, std::move(observer)); }
    DisposablePtr Subscribe(std::function<void(const T&)> onNext, std::function<void()> onCompleted = {}) const {
        return Subscribe(Observer<T>{std::move(onNext), std::move(onCompleted)});
    }

    // The subject seen as a stream. It holds the subject weakly: once the
    // subject is gone it says nothing.
    Observable<T> AsObservable() const {
        std::weak_ptr<List> weak = list_;
        return Observable<T>([weak](Observer<T> o) -> DisposablePtr {
            auto list = weak.lock();
            if (!list) return EmptyDisposable();
            return detail::SubscribeToList<T>(list, std::move(o));
        });
    }
    operator Observable<T>() const { return AsObservable(); }

private:
    using List = detail::SubjectList<T>;
    std::shared_ptr<List> list_ = ::eng::detail::MakePooledShared<List>();
};

// A subject that hands a newcomer the values pushed so far (the last `bound`
// of them; 0 keeps nothing) before it hears new ones.
template <class T>
class ReplaySubject {
public:
    static constexpr std::size_t Unbounded = std::numeric_limits<std::size_t>::max();

    explicit ReplaySubject(std::size_t bound = Unbounded) { list_->bound = bound; }
    ReplaySubject(const ReplaySubject&) = delete;
    ReplaySubject& operator=(const ReplaySubject&) = delete;
    ReplaySubject(ReplaySubject&&) noexcept = default;
    ReplaySubject& operator=(ReplaySubject&& other) noexcept {
        if (this != &other) {
            if (list_) list_->Release(list_);
            list_ = std::move(other.list_);
        }
        return *this;
    }
    ~ReplaySubject() {
        if (list_) list_->Release(list_);
    }

    void OnNext(const T& value) {
        if (list_->completed) return;
        list_->Keep(value);
        list_->Deliver(value);
    }
    void OnCompleted() {
        if (list_->completed) return;
        list_->completed = true;
        list_->Complete();
    }
    bool IsCompleted() const { return list_->completed; }
    std::size_t BufferedCount() const { return list_->buffer.size(); }
    bool HasObservers() const { return list_->LiveCount() > 0; }

    DisposablePtr Subscribe(Observer<T> observer) const {
        auto list = list_;  // a replaying handler may destroy this subject
        return SubscribeTo(list, std::move(observer));
    }
    DisposablePtr Subscribe(std::function<void(const T&)> onNext, std::function<void()> onCompleted = {}) const {
        return Subscribe(Observer<T>{std::move(onNext), std::move(onCompleted)});
    }
    Observable<T> AsObservable() const {
        std::weak_ptr<List> weak = list_;
        return Observable<T>([weak](Observer<T> o) -> DisposablePtr {
            auto list = weak.lock();
            if (!list) return EmptyDisposable();
            return SubscribeTo(list, std::move(o));
        });
    }
    operator Observable<T>() const { return AsObservable(); }

private:
    struct List : detail::SubscriberList<T> {
        std::deque<T> buffer;
        std::uint64_t pushed = 0;  // values ever kept; buffer.back() is number pushed - 1
        std::size_t bound = Unbounded;
        bool completed = false;
        void Keep(const T& value) {
            if (bound == 0) return;
            buffer.push_back(value);
            ++pushed;
            while (buffer.size() > bound) buffer.pop_front();
        }
    };

    // The newcomer is registered but skipped by live deliveries until it has
    // caught up with the buffer, so values pushed by its own handlers during
    // the replay reach it once and in order.
    static DisposablePtr SubscribeTo(const std::shared_ptr<List>& list, Observer<T> o) {
        auto completed = o.completed;
        const bool wasCompleted = list->completed;
        if (wasCompleted) o.completed = nullptr;
        const auto id = list->Add(std::move(o), detail::SubscriberList<T>::State::Pending);
        std::weak_ptr<List> weak = list;
        try {
            std::uint64_t cursor = list->pushed - list->buffer.size();
            for (;;) {
                auto l = weak.lock();
                if (!l) break;
                auto* node = l->Find(id);
                if (!node || node->state == detail::SubscriberList<T>::State::Dead) break;
                const std::uint64_t first = l->pushed - l->buffer.size();
                if (cursor < first) cursor = first;
                if (cursor >= l->pushed) {
                    node->state = detail::SubscriberList<T>::State::Live;
                    break;
                }
                const T value = l->buffer[static_cast<std::size_t>(cursor - first)];
                ++cursor;
                typename detail::SubscriberList<T>::DeliveryScope scope(*l);
                node->observer.next(value);
            }
        } catch (...) {
            if (auto l = weak.lock()) l->Remove(id);
            throw;
        }
        // Completed before, or by a handler during the replay (which skipped the newcomer).
        if (list->completed) {
            list->Remove(id);
            if (completed) completed();
            return EmptyDisposable();
        }
        return ::eng::detail::MakePooledShared<detail::ListSubscription<detail::SubscriberList<T>>>(list, id);
    }

    std::shared_ptr<List> list_ = ::eng::detail::MakePooledShared<List>();
};

}  // namespace eng::rx

#pragma once
// A list that tells additions, removals and count changes. Elements keep
// insertion order; removal takes the first equal element.

#include "engine/rx/subject.h"

#include <algorithm>
#include <cstddef>
#include <memory>
#include <utility>
#include <vector>

namespace eng::rx {

template <class T>
class ReactiveCollection {
public:
    ReactiveCollection() = default;
    ReactiveCollection(const ReactiveCollection&) = delete;
    ReactiveCollection& operator=(const ReactiveCollection&) = delete;
    ReactiveCollection(ReactiveCollection&&) noexcept = default;
    ReactiveCollection& operator=(ReactiveCollection&&) noexcept = default;

    // Inserts at the end, then tells the add stream (the element is already
    // in the collection), then the count stream.
    void Add(T item) {
        auto state = state_;  // a handler may destroy the collection
        auto& s = *state;
        s.items.push_back(std::move(item));
        const T added = s.items.back();
        s.added.OnNext(added);
        s.count.OnNext(static_cast<int>(s.items.size()));
    }
    // Removes the first element equal to `item`; false when there is none.
    bool Remove(const T& item) {
        auto state = state_;
        auto& s = *state;
        auto it = std::find(s.items.begin(), s.items.end(), item);
        if (it == s.items.end()) return false;
        T removed = std::move(*it);
        s.items.erase(it);
        s.removed.OnNext(removed);
        s.count.OnNext(static_cast<int>(s.items.size()));
        return true;
    }

    int Count() const { return static_cast<int>(state_->items.size()); }
    bool Contains(const T& item) const {
        return std::find(state_->items.begin(), state_->items.end(), item) != state_->items.end();
    }
    const T& operator[](std::size_t i) const { return state_->items.at(i); }
    const std::vector<T>& Items() const { return state_->items; }
    auto begin() const { return state_->items.begin(); }
    auto end() const { return state_->items.end(); }

    Observable<T> ObserveAdd() const { return state_->added.AsObservable(); }
    Observable<T> ObserveRemove() const { return state_->removed.AsObservable(); }
    // The count after each change; with `notifyCurrentCount` a newcomer is
    // first handed the count as it stands.
    Observable<int> ObserveCountChanged(bool notifyCurrentCount = false) const {
        std::weak_ptr<State> weak = state_;
        return Observable<int>([weak, notifyCurrentCount](Observer<int> o) -> DisposablePtr {
            auto s = weak.lock();
            if (!s) return EmptyDisposable();
            if (!notifyCurrentCount) return s->count.Subscribe(std::move(o));
            auto next = o.next;
            auto sub = s->count.Subscribe(std::move(o));
            try {
                next(static_cast<int>(s->items.size()));
            } catch (...) {
                sub->Dispose();
                throw;
            }
            return sub;
        });
    }

private:
    struct State {
        std::vector<T> items;
        Subject<T> added;
        Subject<T> removed;
        Subject<int> count;
    };
    std::shared_ptr<State> state_ = ::eng::detail::MakePooledShared<State>();
};

}  // namespace eng::rx

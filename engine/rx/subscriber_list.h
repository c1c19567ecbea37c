#pragma once
// The subscriber list behind subjects and properties. Delivery walks the
// list as it stood when the value was pushed, without copying it: newcomers
// are appended past the walked range, and removals during a delivery only
// mark the entry, which is dropped once the outermost delivery has returned.

#include "engine/core/disposable.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace eng::rx {

// An empty value for streams that only say "it happened".
struct Unit {
    friend bool operator==(Unit, Unit) { return true; }
};

template <class T>
struct Observer {
    std::function<void(const T&)> next;
    std::function<void()> completed;  // may be empty
};

namespace detail {

template <class T>
class SubscriberList : public std::enable_shared_from_this<SubscriberList<T>> {
public:
    enum class State : std::uint8_t { Live, Pending, Dead };

    struct Node {
        HA_POOLED_BLOCKS
        Observer<T> observer;
        std::uint64_t id = 0;
        State state = State::Live;
    };

    // Ends a delivery, also when a handler throws: the depth is restored and
    // entries removed meanwhile are dropped.
    class DeliveryScope {
    public:
        explicit DeliveryScope(SubscriberList& list) : list_(list) { ++list_.depth_; }
        ~DeliveryScope() {
            if (--list_.depth_ == 0) list_.Settle();
        }
        DeliveryScope(const DeliveryScope&) = delete;
        DeliveryScope& operator=(const DeliveryScope&) = delete;

    private:
        SubscriberList& list_;
    };

    std::uint64_t Add(Observer<T> observer, State state = State::Live) {
        if (!observer.next) observer.next = [](const T&) {};
        auto node = std::make_unique<Node>();
        node->observer = std::move(observer);
        node->id = ++lastId_;
        node->state = state;
        nodes_.push_back(std::move(node));
        return lastId_;
    }

    Node* Find(std::uint64_t id) {
        const std::size_t i = IndexOf(id);
        return i < nodes_.size() ? nodes_[i].get() : nullptr;
    }

    void Remove(std::uint64_t id) {
        const std::size_t i = IndexOf(id);
        if (i >= nodes_.size() || nodes_[i]->state == State::Dead) return;
        nodes_[i]->state = State::Dead;
        if (depth_ > 0) {
            dirty_ = true;
            return;
        }
        // The observer goes now, the empty entry once half the list is such:
        // a scene's teardown removes thousands of subscribers one by one, and
        // an erase each would move the whole list each time. Destroyed only
        // after the list is consistent again: a handler's captures may dispose
        // other subscriptions as they go.
        Observer<T> gone = std::move(nodes_[i]->observer);
        nodes_[i]->observer = Observer<T>{};
        if (++deadShells_ * 2 > nodes_.size()) {
            dirty_ = true;
            Settle();
        }
    }

    // Tells `value` to every live subscriber registered before this call.
    // `stillCurrent` lets a caller stop the telling (a newer value overtook it).
    template <class StillCurrent>
    void Deliver(const T& value, StillCurrent stillCurrent) {
        DeliveryScope scope(*this);
        const std::size_t count = nodes_.size();
        for (std::size_t i = 0; i < count; ++i) {
            Node* node = nodes_[i].get();
            if (node->state != State::Live) continue;
            if (!stillCurrent()) return;
            node->observer.next(value);
        }
    }
    void Deliver(const T& value) {
        DeliveryScope scope(*this);
        const std::size_t count = nodes_.size();
        for (std::size_t i = 0; i < count; ++i) {
            Node* node = nodes_[i].get();
            if (node->state == State::Live) node->observer.next(value);
        }
    }

    // Tells completion to every live subscriber, then removes them all.
    void Complete() {
        DeliveryScope scope(*this);
        const std::size_t count = nodes_.size();
        for (std::size_t i = 0; i < count; ++i) {
            Node* node = nodes_[i].get();
            if (node->state != State::Live) continue;
            node->state = State::Dead;
            dirty_ = true;
            if (node->observer.completed) node->observer.completed();
        }
    }

    bool Delivering() const { return depth_ > 0; }
    std::size_t LiveCount() const {
        std::size_t n = 0;
        for (auto& node : nodes_) n += node->state != State::Dead;
        return n;
    }

    // The owner is going away while a delivery is on the stack: the list
    // keeps itself alive until that delivery has returned.
    void Release(std::shared_ptr<SubscriberList> self) {
        if (depth_ > 0) keepAlive_ = std::move(self);
    }

private:
    // Nodes stay in the order they were added, so their ids increase: a
    // subscriber is found by halving, whatever the list's length.
    std::size_t IndexOf(std::uint64_t id) const {
        auto it = std::lower_bound(nodes_.begin(), nodes_.end(), id,
                                   [](const std::unique_ptr<Node>& node, std::uint64_t key) { return node->id < key; });
        return it != nodes_.end() && (*it)->id == id ? static_cast<std::size_t>(it - nodes_.begin()) : nodes_.size();
    }

    void Settle() {
        if (dirty_) {
            dirty_ = false;
            std::vector<std::unique_ptr<Node>> dead;
            std::vector<std::unique_ptr<Node>> live;
            live.reserve(nodes_.size());
            for (auto& node : nodes_) (node->state == State::Dead ? dead : live).push_back(std::move(node));
            nodes_ = std::move(live);
            deadShells_ = 0;
            // `dead` is destroyed here, after the list is whole again.
        }
        if (keepAlive_) {
            auto self = std::move(keepAlive_);
            keepAlive_ = nullptr;
        }
    }

    std::vector<std::unique_ptr<Node>> nodes_;
    std::shared_ptr<SubscriberList> keepAlive_;
    std::uint64_t lastId_ = 0;
    std::size_t deadShells_ = 0;  // removed outside a delivery, not yet dropped
    int depth_ = 0;
    bool dirty_ = false;
};

// What a subscriber holds: the list weakly, so disposing after the source is
// gone does nothing.
template <class List>
class ListSubscription final : public IDisposable {
public:
    ListSubscription(std::weak_ptr<List> list, std::uint64_t id) : list_(std::move(list)), id_(id) {}
    void Dispose() override {
        if (disposed_) return;
        disposed_ = true;
        if (auto list = list_.lock()) list->Remove(id_);
        list_.reset();
    }
    bool IsDisposed() const override { return disposed_; }

private:
    std::weak_ptr<List> list_;
    std::uint64_t id_;
    bool disposed_ = false;
};

}  // namespace detail
}  // namespace eng::rx

#pragma once
// Disposables: the one way anything (a subscription, a timer, a handler) is
// ended. Disposing twice does nothing.

#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "engine/core/block_pool.h"

namespace eng {

class IDisposable {
public:
    virtual ~IDisposable() = default;
    virtual void Dispose() = 0;
    virtual bool IsDisposed() const = 0;
};

using DisposablePtr = std::shared_ptr<IDisposable>;

// Runs its action once, at the first Dispose.
class ActionDisposable final : public IDisposable {
public:
    explicit ActionDisposable(std::function<void()> action) : action_(std::move(action)) {}
    void Dispose() override {
        if (disposed_) return;
        disposed_ = true;
        // Moved out first: the action may drop the last reference to this.
        auto action = std::move(action_);
        action_ = nullptr;
        if (action) action();
    }
    bool IsDisposed() const override { return disposed_; }

private:
    std::function<void()> action_;
    bool disposed_ = false;
};

inline DisposablePtr MakeDisposable(std::function<void()> action) {
    return detail::MakePooledShared<ActionDisposable>(std::move(action));
}

inline DisposablePtr EmptyDisposable() { return detail::MakePooledShared<ActionDisposable>(nullptr); }

// Holds many; disposes them in the order added. Adding to a disposed
// composite disposes the newcomer at once.
class CompositeDisposable final : public IDisposable {
public:
    CompositeDisposable() = default;
    CompositeDisposable(const CompositeDisposable&) = delete;
    CompositeDisposable& operator=(const CompositeDisposable&) = delete;
    ~CompositeDisposable() override { Dispose(); }

    void Add(DisposablePtr item) {
        if (!item) return;
        if (disposed_) {
            item->Dispose();
            return;
        }
        items_.push_back(std::move(item));
    }
    void Dispose() override {
        if (disposed_) return;
        disposed_ = true;
        // Members may add to or query this composite while being disposed.
        auto items = std::move(items_);
        items_.clear();
        for (auto& item : items) item->Dispose();
    }
    // Disposes the members but stays usable.
    void Clear() {
        auto items = std::move(items_);
        items_.clear();
        for (auto& item : items) item->Dispose();
    }
    bool IsDisposed() const override { return disposed_; }
    std::size_t Count() const { return items_.size(); }

private:
    std::vector<DisposablePtr> items_;
    bool disposed_ = false;
};

// Holds at most one; setting a new one disposes the previous. After Dispose,
// anything set is disposed at once.
class SerialDisposable final : public IDisposable {
public:
    ~SerialDisposable() override { Dispose(); }
    void Set(DisposablePtr item) {
        if (disposed_) {
            if (item) item->Dispose();
            return;
        }
        auto previous = std::exchange(current_, std::move(item));
        if (previous) previous->Dispose();
    }
    const DisposablePtr& Get() const { return current_; }
    void Dispose() override {
        if (disposed_) return;
        disposed_ = true;
        auto previous = std::exchange(current_, nullptr);
        if (previous) previous->Dispose();
    }
    bool IsDisposed() const override { return disposed_; }

private:
    DisposablePtr current_;
    bool disposed_ = false;
};

// The container every object and component owns; everything tied to it ends
// when its owner is destroyed.
using Lifetime = CompositeDisposable;

// `AddTo(lifetime)` for any disposable: ties it to the lifetime and hands it back.
inline DisposablePtr AddTo(DisposablePtr item, Lifetime& lifetime) {
    lifetime.Add(item);
    return item;
}

}  // namespace eng

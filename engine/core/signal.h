#pragma once
// Multicast callback list. Emission runs over a snapshot of the handlers that
// were connected when it began: one connected during an emit first runs at the
// next emit; one disconnected during an emit is not called. A connection holds
// the signal weakly, so disconnecting after the signal is gone does nothing.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "engine/core/disposable.h"

namespace eng {

template <typename... Args>
class Signal {
public:
    using Handler = std::function<void(Args...)>;

private:
    // Declared before WeakRef, which names State in its own body (clang looks
    // it up there, not at the end of the class).
    struct Slot {
        Handler handler;
        bool connected = true;
    };
    struct State {
        std::vector<std::shared_ptr<Slot>> slots;
        std::size_t disconnected = 0;  // slots in the list no longer connected
        int emitting = 0;
        bool dirty = false;
        void Compact() {
            if (emitting > 0) {
                dirty = true;
                return;
            }
            // Only disconnected slots are dropped; order is kept.
            std::erase_if(slots, [](const std::shared_ptr<Slot>& s) { return !s->connected; });
            disconnected = 0;
            dirty = false;
        }
        // One disconnection outside an emit: the list is swept once half of
        // it is disconnected, not at each of the thousands a teardown makes.
        void Disconnected() {
            if (emitting == 0 && !dirty && ++disconnected * 2 <= slots.size()) return;
            Compact();
        }
    };

public:
    // The list is made at the first connection: most objects' signals never
    // get one, and a big scene would make and free thousands of empty lists.
    Signal() = default;
    Signal(const Signal&) = delete;
    Signal& operator=(const Signal&) = delete;
    Signal(Signal&&) noexcept = default;
    Signal& operator=(Signal&&) noexcept = default;

    // The returned disposable disconnects; dropping it does not.
    DisposablePtr Connect(Handler handler) {
        if (!state_) state_ = detail::MakePooledShared<State>();
        return ConnectTo(state_, std::move(handler));
    }

    // A reference that does not keep the signal alive: connecting through it
    // after the signal is gone connects nothing. Streams built over a signal
    // hold one of these, since they may outlive it.
    class WeakRef {
    public:
        DisposablePtr Connect(Handler handler) const {
            auto state = state_.lock();
            if (!state) return EmptyDisposable();
            return ConnectTo(state, std::move(handler));
        }
        bool Expired() const { return state_.expired(); }

    private:
        friend class Signal;
        explicit WeakRef(std::weak_ptr<typename Signal::State> state) : state_(std::move(state)) {}
        std::weak_ptr<typename Signal::State> state_;
    };
    WeakRef Weak() {
        if (!state_) state_ = detail::MakePooledShared<State>();
        return WeakRef(state_);
    }

    void Emit(Args... args) {
        // Held so that a handler destroying the signal's owner does not pull the
        // list out from under the loop.
        std::shared_ptr<State> state = state_;
        if (!state) return;
        const std::size_t count = state->slots.size();
        ++state->emitting;
        struct Guard {
            State& s;
            ~Guard() {
                --s.emitting;
                s.Compact();
            }
        } guard{*state};
        // No slot leaves the list while an emit runs and no handler is
        // destroyed then, so a plain pointer is enough (a handler that
        // connects may move the list, not the slot).
        for (std::size_t i = 0; i < count && i < state->slots.size(); ++i) {
            Slot* slot = state->slots[i].get();
            if (slot->connected) slot->handler(args...);
        }
    }

    std::size_t HandlerCount() const {
        std::size_t n = 0;
        if (!state_) return 0;
        for (auto& s : state_->slots) n += s->connected ? 1 : 0;
        return n;
    }
    bool Empty() const { return HandlerCount() == 0; }

    // Disconnects every handler.
    void Clear() {
        if (!state_) return;
        for (auto& s : state_->slots) s->connected = false;
        state_->Compact();
    }

private:
    // What Connect hands back: both ends weakly, without a callable of its own.
    class Connection final : public IDisposable {
    public:
        Connection(std::weak_ptr<State> state, std::weak_ptr<Slot> slot)
            : state_(std::move(state)), slot_(std::move(slot)) {}
        void Dispose() override {
            if (disposed_) return;
            disposed_ = true;
            auto s = slot_.lock();
            if (!s || !s->connected) return;
            s->connected = false;
            auto st = state_.lock();
            if (!st) return;
            // Outside an emit nothing runs the handler: it goes now, as it
            // would with its slot, though the slot waits for the next sweep.
            Handler gone;
            if (st->emitting == 0) gone = std::move(s->handler);
            st->Disconnected();
        }
        bool IsDisposed() const override { return disposed_; }

    private:
        std::weak_ptr<State> state_;
        std::weak_ptr<Slot> slot_;
        bool disposed_ = false;
    };

    static DisposablePtr ConnectTo(const std::shared_ptr<State>& state, Handler handler) {
        auto slot = detail::MakePooledShared<Slot>();
        slot->handler = std::move(handler);
        state->slots.push_back(slot);
        return detail::MakePooledShared<Connection>(state, slot);
    }

    std::shared_ptr<State> state_;
};

}  // namespace eng

#pragma once
// How a suspended coroutine is held. Whatever will resume a coroutine holds a
// Resumer for it; when the last copy goes away unused (the thing awaited can
// no longer happen: its source, scheduler or producer is gone), the
// coroutine's frame is destroyed, so no frame is left behind at shutdown.

#include "engine/rx/lifetime_listeners.h"

#include <coroutine>
#include <cstdint>
#include <memory>

namespace eng::task::detail {

// One per coroutine frame, shared with its resumers and its lifetime ties.
struct CoroControl final : rx::LifetimeListener {
    std::coroutine_handle<> frame;   // set only while suspended
    std::uint64_t suspension = 0;    // counts suspensions, so old resumers go stale
    bool suspending = false;         // inside the awaitable's registration
    bool resumeAsked = false;        // resumed during registration
    bool dropAsked = false;          // dropped during registration
    bool cancelled = false;          // its owner is gone: never resume it again
    bool gone = false;               // the frame no longer exists

    void DestroyFrame() {
        if (!frame) return;
        auto h = frame;
        frame = {};
        gone = true;
        h.destroy();
    }
    void OnLifetimeEnded() override { Cancel(); }
    bool Expired() const override { return gone; }

    // The lifetime the coroutine is tied to ended.
    void Cancel() {
        if (gone || cancelled) return;
        cancelled = true;
        if (suspending)
            dropAsked = true;
        else
            DestroyFrame();  // when running, its next await destroys it
    }
};

class Resumer {
public:
    Resumer(std::shared_ptr<CoroControl> control, std::uint64_t suspension)
        : control_(std::move(control)), suspension_(suspension) {}
    Resumer(const Resumer&) = delete;
    Resumer& operator=(const Resumer&) = delete;
    ~Resumer() { Drop(); }

    // True when resuming would do nothing: already used, the coroutine moved
    // on, was cancelled or is gone.
    bool Stale() const {
        return used_ || control_->gone || control_->cancelled || control_->suspension != suspension_ ||
               (!control_->frame && !control_->suspending);
    }
    void Resume() {
        if (Stale()) return;
        used_ = true;
        if (control_->suspending) {
            control_->resumeAsked = true;
            return;
        }
        auto h = control_->frame;
        control_->frame = {};
        h.resume();
    }
    void MarkUsed() { used_ = true; }

private:
    void Drop() {
        if (used_ || control_->gone || control_->suspension != suspension_) return;
        used_ = true;
        if (control_->suspending) {
            control_->dropAsked = true;
            return;
        }
        control_->DestroyFrame();
    }

    std::shared_ptr<CoroControl> control_;
    std::uint64_t suspension_;
    bool used_ = false;
};

using ResumerPtr = std::shared_ptr<Resumer>;

}  // namespace eng::task::detail

#include "engine/rx/frame_sources.h"

#include "engine/core/handle.h"
#include "engine/rx/lifetime_listeners.h"

#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>

namespace eng::rx {

World& detail::ResolveWorld(World* world) {
    if (world) return *world;
    if (World* current = World::Current()) return *current;
    throw std::logic_error("a frame-driven stream was made with no world running");
}

namespace {

// The frame-driven streams of one world signal, told from one connection to
// it through a subscriber list: a frame tells thousands of them (several per
// soldier), and a connection, its wrapper and the wrapped handler each would
// be three visits per subscriber. The list keeps what the signal promises: a
// subscriber made during a telling first hears the next one, one ended during
// it is not told, and one ended outside it lets go of its handler at once.
class FrameFanout {
public:
    explicit FrameFanout(Signal<float>& signal) : signal_(&signal) {}
    FrameFanout(const FrameFanout&) = delete;
    FrameFanout& operator=(const FrameFanout&) = delete;

    static DisposablePtr Subscribe(const std::shared_ptr<FrameFanout>& self, std::function<void(const float&)> next) {
        FrameFanout& f = *self;
        if (!f.connection_) {
            // Holds the fan-out strongly: a connection outlives the world's module.
            f.connection_ = f.signal_->Connect([self](float dt) { self->list_->Deliver(dt); });
        }
        const std::uint64_t id = f.list_->Add(Observer<float>{std::move(next), nullptr});
        return ::eng::detail::MakePooledShared<detail::ListSubscription<detail::SubscriberList<float>>>(f.list_, id);
    }

private:
    Signal<float>* signal_;
    DisposablePtr connection_;
    std::shared_ptr<detail::SubscriberList<float>> list_ =
        ::eng::detail::MakePooledShared<detail::SubscriberList<float>>();
};

// The fan-outs of a world's three frame signals, made at their first subscriber.
struct FrameFanouts {
    explicit FrameFanouts(World& world) : world_(&world) {}
    std::shared_ptr<FrameFanout>& Of(Signal<float>& signal) {
        auto& slot = &signal == &world_->FrameSignal()         ? frame
                     : &signal == &world_->PhysicsStepSignal() ? step
                                                               : after;
        if (!slot) slot = ::eng::detail::MakePooledShared<FrameFanout>(signal);
        return slot;
    }
    World* world_;
    std::shared_ptr<FrameFanout> frame, step, after;
};

Observable<float> FromFrameSignal(World& world, Signal<float>& signal) {
    std::weak_ptr<FrameFanout> weak = world.GetModule<FrameFanouts>().Of(signal);
    return Observable<float>([weak](Observer<float> o) -> DisposablePtr {
        auto fanout = weak.lock();
        if (!fanout) return EmptyDisposable();
        return FrameFanout::Subscribe(fanout, std::move(o.next));
    });
}

struct EndTeller final : LifetimeListener {
    explicit EndTeller(Observer<Unit> o) : down(std::move(o)) {}
    Observer<Unit> down;
    bool silenced = false;
    void OnLifetimeEnded() override {
        if (silenced) return;
        silenced = true;
        down.next(Unit{});
        if (down.completed) down.completed();
    }
    bool Expired() const override { return silenced; }
};

// Says once when `lifetime` ends; ending the subscription first silences it.
Observable<Unit> WhenLifetimeEnds(Lifetime* lifetime, std::shared_ptr<const LiveToken> alive) {
    return Observable<Unit>([lifetime, alive](Observer<Unit> o) -> DisposablePtr {
        auto teller = ::eng::detail::MakePooledShared<EndTeller>(std::move(o));
        if (!alive->alive) {
            // The owner is gone (its memory may still be held until the end of the frame).
            teller->OnLifetimeEnded();
            return EmptyDisposable();
        }
        ListenToLifetime(*lifetime, teller);
        return MakeDisposable([teller] { teller->silenced = true; });
    });
}

}  // namespace

Observable<float> EveryFrame(World* world) {
    World& w = detail::ResolveWorld(world);
    return FromFrameSignal(w, w.FrameSignal());
}
Observable<float> EveryPhysicsStep(World* world) {
    World& w = detail::ResolveWorld(world);
    return FromFrameSignal(w, w.PhysicsStepSignal());
}
Observable<float> EveryAfterFrame(World* world) {
    World& w = detail::ResolveWorld(world);
    return FromFrameSignal(w, w.AfterFrameSignal());
}

Observable<float> EveryFrameOf(SceneObject& object) {
    Handle<SceneObject> handle(object);
    World& world = object.GetWorld();
    auto frames = FromFrameSignal(world, world.FrameSignal());
    auto ends = OnDestroyedAsObservable(object);
    return Observable<float>([handle, frames, ends](Observer<float> o) -> DisposablePtr {
        auto down = ::eng::detail::MakePooledShared<Observer<float>>(std::move(o));
        auto all = ::eng::detail::MakePooledShared<CompositeDisposable>();
        all->Add(ends.Subscribe([down, all](const Unit&) {
            auto keep = down;
            auto subs = all;
            subs->Dispose();
            if (keep->completed) keep->completed();
        }));
        if (all->IsDisposed()) return EmptyDisposable();
        all->Add(frames.Subscribe([down, handle](const float& dt) {
            SceneObject* obj = handle.Get();
            if (obj && obj->ActiveInHierarchy()) down->next(dt);
        }));
        return all;
    });
}

Observable<Unit> OnDestroyedAsObservable(SceneObject& object) {
    return WhenLifetimeEnds(&object.GetLifetime(), object.AliveToken());
}
Observable<Unit> OnDestroyedAsObservable(Component& component) {
    return WhenLifetimeEnds(&component.GetLifetime(), component.AliveToken());
}

Observable<std::int64_t> Interval(double period, World* world) {
    if (period > 0.0 && std::isfinite(period)) return Timer(period, period, world);
    // Once per frame, from the next frame on (not inside the subscribe call).
    World* w = &detail::ResolveWorld(world);
    return Observable<std::int64_t>([w, period](Observer<std::int64_t> o) -> DisposablePtr {
        auto down = ::eng::detail::MakePooledShared<Observer<std::int64_t>>(std::move(o));
        auto serial = ::eng::detail::MakePooledShared<SerialDisposable>();
        serial->Set(w->GetScheduler().DelayFrames(1, [w, period, down, serial] {
            auto tick = ::eng::detail::MakePooledShared<std::int64_t>(0);
            serial->Set(w->GetScheduler().Repeat(0.0, period, [down, tick] {
                auto keep = down;
                keep->next((*tick)++);
            }));
        }));
        return serial;
    });
}

Observable<std::int64_t> Timer(double firstDelay, World* world) {
    World* w = &detail::ResolveWorld(world);
    return Observable<std::int64_t>([w, firstDelay](Observer<std::int64_t> o) -> DisposablePtr {
        if (!(firstDelay > 0.0)) {
            o.next(0);
            if (o.completed) o.completed();
            return EmptyDisposable();
        }
        auto down = ::eng::detail::MakePooledShared<Observer<std::int64_t>>(std::move(o));
        return w->GetScheduler().DelaySeconds(firstDelay, [down] {
            auto keep = down;
            keep->next(0);
            if (keep->completed) keep->completed();
        });
    });
}

Observable<std::int64_t> Timer(double firstDelay, double period, World* world) {
    World* w = &detail::ResolveWorld(world);
    return Observable<std::int64_t>([w, firstDelay, period](Observer<std::int64_t> o) -> DisposablePtr {
        auto down = ::eng::detail::MakePooledShared<Observer<std::int64_t>>(std::move(o));
        auto tick = ::eng::detail::MakePooledShared<std::int64_t>(0);
        return w->GetScheduler().Repeat(firstDelay, period, [down, tick] {
            auto keep = down;
            keep->next((*tick)++);
        });
    });
}

}  // namespace eng::rx

#include "engine/rx/frame_sources.h"

#include "engine/core/handle.h"
#include "engine/rx/lifetime_listeners.h"

#include <cmath>
#include <stdexcept>

namespace eng::rx {

World& detail::ResolveWorld(World* world) {
    if (world) return *world;
    if (World* current = World::Current()) return *current;
    throw std::logic_error("a frame-driven stream was made with no world running");
}

namespace {

Observable<float> FromFrameSignal(Signal<float>& signal) {
    Signal<float>* s = &signal;
    return Observable<float>([s](Observer<float> o) {
        auto next = std::move(o.next);
        return s->Connect([next](float dt) { next(dt); });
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
        auto teller = std::make_shared<EndTeller>(std::move(o));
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

Observable<float> EveryFrame(World* world) { return FromFrameSignal(detail::ResolveWorld(world).FrameSignal()); }
Observable<float> EveryPhysicsStep(World* world) {
    return FromFrameSignal(detail::ResolveWorld(world).PhysicsStepSignal());
}
Observable<float> EveryAfterFrame(World* world) {
    return FromFrameSignal(detail::ResolveWorld(world).AfterFrameSignal());
}

Observable<float> EveryFrameOf(SceneObject& object) {
    Handle<SceneObject> handle(object);
    Signal<float>* frames = &object.GetWorld().FrameSignal();
    auto ends = OnDestroyedAsObservable(object);
    return Observable<float>([handle, frames, ends](Observer<float> o) -> DisposablePtr {
        auto down = std::make_shared<Observer<float>>(std::move(o));
        auto all = std::make_shared<CompositeDisposable>();
        all->Add(ends.Subscribe([down, all](const Unit&) {
            auto keep = down;
            auto subs = all;
            subs->Dispose();
            if (keep->completed) keep->completed();
        }));
        if (all->IsDisposed()) return EmptyDisposable();
        all->Add(frames->Connect([down, handle](float dt) {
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
        auto down = std::make_shared<Observer<std::int64_t>>(std::move(o));
        auto serial = std::make_shared<SerialDisposable>();
        serial->Set(w->GetScheduler().DelayFrames(1, [w, period, down, serial] {
            auto tick = std::make_shared<std::int64_t>(0);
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
        auto down = std::make_shared<Observer<std::int64_t>>(std::move(o));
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
        auto down = std::make_shared<Observer<std::int64_t>>(std::move(o));
        auto tick = std::make_shared<std::int64_t>(0);
        return w->GetScheduler().Repeat(firstDelay, period, [down, tick] {
            auto keep = down;
            keep->next((*tick)++);
        });
    });
}

}  // namespace eng::rx

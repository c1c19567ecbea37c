#pragma once
// Streams driven by the frame loop and by engine objects: per-frame and
// per-step streams (carrying dt), timers on game time, delays, streams from
// signals and platform events, and the ties of a subscription to an owner.
//
// A function taking `World* world = nullptr` uses the running world
// (World::Current()) when given none; the world must outlive the stream.

#include "engine/core/component.h"
#include "engine/core/scene_object.h"
#include "engine/core/signal.h"
#include "engine/core/world.h"
#include "engine/rx/observable.h"

#include <cstdint>
#include <map>
#include <memory>
#include <tuple>
#include <type_traits>
#include <utility>

namespace eng::rx {

namespace detail {
// The given world, else the running one; throws when there is none.
World& ResolveWorld(World* world);
}  // namespace detail

// dt of every frame (step 6, after the frame hooks).
Observable<float> EveryFrame(World* world = nullptr);
// dt of every fixed step (step 3, with the step hooks).
Observable<float> EveryPhysicsStep(World* world = nullptr);
// dt of every frame's after-frame stage (step 8, after the after-frame hooks).
Observable<float> EveryAfterFrame(World* world = nullptr);
// dt of the frames in which `object` is active in the hierarchy; completes
// when the object is destroyed.
Observable<float> EveryFrameOf(SceneObject& object);
// Says once, when the owner is destroyed (at once if it already is), then completes.
Observable<Unit> OnDestroyedAsObservable(SceneObject& object);
Observable<Unit> OnDestroyedAsObservable(Component& component);

// Ticks 0, 1, 2, ... at start + k * period of game time (k >= 1), catching
// up on ticks that fell due; a period of 0 or less, or not finite, ticks
// once per frame from the next frame on.
Observable<std::int64_t> Interval(double period, World* world = nullptr);
// One tick (0) `firstDelay` seconds after subscribing, then completion. A
// delay of 0 or less ticks inside the subscribe call.
Observable<std::int64_t> Timer(double firstDelay, World* world = nullptr);
// Ticks at firstDelay + k * period; a zero first delay ticks inside the
// subscribe call.
Observable<std::int64_t> Timer(double firstDelay, double period, World* world = nullptr);

namespace detail {

// Shared by the delaying operators: values (and completion) wait in the
// scheduler and are dropped when the subscription ends.
template <class T, class Schedule>
Observable<T> Delayed(Observable<T> source, Schedule schedule) {
    return Observable<T>([source, schedule](Observer<T> o) -> DisposablePtr {
        struct State {
            Observer<T> down;
            std::map<std::uint64_t, DisposablePtr> pending;
            std::uint64_t lastId = 0;
            DisposablePtr upstream;
            bool ended = false;
            void Later(const Schedule& when, std::function<void(State&)> what, const std::shared_ptr<State>& self) {
                const std::uint64_t id = ++lastId;
                auto d = when([self, id, what] {
                    auto s = self;
                    if (s->ended) return;
                    s->pending.erase(id);
                    what(*s);
                });
                if (!ended) pending.emplace(id, std::move(d));
            }
        };
        auto state = ::eng::detail::MakePooledShared<State>();
        state->down = std::move(o);
        auto upstream = source.Subscribe(Observer<T>{[state, schedule](const T& v) {
                                                         auto s = state;
                                                         if (s->ended) return;
                                                         s->Later(schedule, [v](State& st) { st.down.next(v); }, s);
                                                     },
                                                     [state, schedule] {
                                                         auto s = state;
                                                         if (s->ended) return;
                                                         s->Later(schedule,
                                                                  [](State& st) {
                                                                      st.ended = true;
                                                                      if (st.down.completed) st.down.completed();
                                                                  },
                                                                  s);
                                                     }});
        state->upstream = upstream;
        return MakeDisposable([state] {
            state->ended = true;
            auto pending = std::move(state->pending);
            state->pending.clear();
            for (auto& [id, d] : pending) d->Dispose();
            if (auto up = std::exchange(state->upstream, nullptr)) up->Dispose();
        });
    });
}

}  // namespace detail

// Each value (and the completion) passed on in step 6 of the frame `frames`
// frames after it arrived.
template <class T>
Observable<T> DelayFrames(Observable<T> source, int frames, World* world = nullptr) {
    World* w = &detail::ResolveWorld(world);
    return detail::Delayed(std::move(source), [w, frames](std::function<void()> fn) {
        return w->GetScheduler().DelayFrames(frames, std::move(fn));
    });
}
// Each value (and the completion) passed on `seconds` of game time after it arrived.
template <class T>
Observable<T> DelaySeconds(Observable<T> source, double seconds, World* world = nullptr) {
    World* w = &detail::ResolveWorld(world);
    return detail::Delayed(std::move(source), [w, seconds](std::function<void()> fn) {
        return w->GetScheduler().DelaySeconds(seconds, std::move(fn));
    });
}
// Chained forms: `stream | DelayFrames(2)`.
inline auto DelayFrames(int frames, World* world = nullptr) {
    return [frames, world](const auto& source) { return DelayFrames(source, frames, world); };
}
inline auto DelaySeconds(double seconds, World* world = nullptr) {
    return [seconds, world](const auto& source) { return DelaySeconds(source, seconds, world); };
}

namespace detail {
// What a stream carries for one signal argument: a pointer for a non-const
// reference (an object, a component), else the value.
template <class A>
using Carried = std::conditional_t<std::is_lvalue_reference_v<A> && !std::is_const_v<std::remove_reference_t<A>>,
                                   std::remove_reference_t<A>*, std::decay_t<A>>;
template <class A, class B>
Carried<A> Carry(B&& b) {
    if constexpr (std::is_pointer_v<Carried<A>> && !std::is_pointer_v<std::decay_t<A>>)
        return &b;
    else
        return std::forward<B>(b);
}

template <class... Args>
struct SignalValue {
    using Type = std::tuple<Carried<Args>...>;
    template <class... B>
    static Type Make(B&&... args) {
        return Type(Carry<Args>(std::forward<B>(args))...);
    }
};
template <>
struct SignalValue<> {
    using Type = Unit;
    static Type Make() { return {}; }
};
template <class A>
struct SignalValue<A> {
    using Type = Carried<A>;
    template <class B>
    static Type Make(B&& a) {
        return Carry<A>(std::forward<B>(a));
    }
};
}  // namespace detail

// A signal as a stream: connects on subscribe, disconnects on dispose. No
// arguments give Unit, one gives its value, more give a tuple. Disposing after
// the signal is gone does nothing; subscribing then is not allowed. An
// argument passed by non-const reference (a collider, a component) is carried
// as a pointer: `FromSignal(collider.TriggerEntered())` is an Observable<Collider*>.
template <class... Args>
Observable<typename detail::SignalValue<Args...>::Type> FromSignal(Signal<Args...>& signal) {
    using V = typename detail::SignalValue<Args...>::Type;
    // Weak: a stream may be subscribed after the signal's owner is gone.
    auto weak = signal.Weak();
    return Observable<V>([weak](Observer<V> o) {
        auto next = std::move(o.next);
        return weak.Connect([next](Args... args) { next(detail::SignalValue<Args...>::Make(args...)); });
    });
}

// A platform event as a stream: `add(handler)` on subscribe, returning a
// token; `remove(token)` on dispose.
template <class T, class Add, class Remove>
Observable<T> FromEvent(Add add, Remove remove) {
    return Observable<T>([add, remove](Observer<T> o) -> DisposablePtr {
        auto next = std::move(o.next);
        std::function<void(const T&)> handler = [next](const T& v) { next(v); };
        auto token = add(handler);
        return MakeDisposable([remove, token]() mutable { remove(token); });
    });
}

}  // namespace eng::rx

namespace eng {

// Ties a subscription to an owner: it is disposed when the owner is
// destroyed. Found unqualified from any component: `AddTo(sub, this)`.
inline DisposablePtr AddTo(DisposablePtr item, Component& owner) { return AddTo(std::move(item), owner.GetLifetime()); }
inline DisposablePtr AddTo(DisposablePtr item, Component* owner) { return AddTo(std::move(item), *owner); }
inline DisposablePtr AddTo(DisposablePtr item, SceneObject& owner) { return AddTo(std::move(item), owner.GetLifetime()); }
inline DisposablePtr AddTo(DisposablePtr item, SceneObject* owner) { return AddTo(std::move(item), *owner); }

}  // namespace eng

/*
 * Builds streams from stored subscribe functions. An operator captures its source by value and
 * returns an observable whose function wraps the downstream observer and subscribes to that
 * source, so subscribing travels up the chain and values come down it as direct calls. Counts and
 * flags live in a shared object made per subscription, except in Share, where all subscribers use
 * one. A source may speak or complete before its Subscribe returns, so operators that can end
 * early look at their flag again afterwards. Flags and counters are plain, without locks.
 */
#pragma once
// Observable<T>: a cold stream; subscribing runs its source, and the returned
// disposable ends the subscription. Operators return new observables.

#include "engine/core/disposable.h"
#include "engine/rx/subscriber_list.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

namespace eng::rx {

template <class T>
class Observable;

// Tells at compile time whether a type is an Observable. It matches the bare type only: a const or
// reference form gives false.
template <class X>
struct IsObservable : std::false_type {};
template <class X>
struct IsObservable<Observable<X>> : std::true_type {};

// Copies share one subscribe function, so copying a stream is cheap and starts nothing. Each
// Subscribe runs that function anew with its own observer.
template <class T>
class Observable {
public:
    using ValueType = T;
    using SubscribeFn = std::function<DisposablePtr(Observer<T>)>;

    // An observable that never says anything.
    Observable() = default;
    explicit Observable(SubscribeFn subscribe) : subscribe_(::eng::detail::MakePooledShared<SubscribeFn>(std::move(subscribe))) {}

    DisposablePtr Subscribe(Observer<T> observer) const {
        // After this, sources and operators may call next untested. An empty completed is left as
        // it is, so whoever calls it must test it first.
        if (!observer.next) observer.next = [](const T&) {};
        // Held: the subscribe function may drop this observable's last copy.
        auto subscribe = subscribe_;
        // A default-made observable has no function: it neither passes values nor completes.
        if (!subscribe) return EmptyDisposable();
        return (*subscribe)(std::move(observer));
    }
    DisposablePtr Subscribe(std::function<void(const T&)> onNext, std::function<void()> onCompleted = {}) const {
        return Subscribe(Observer<T>{std::move(onNext), std::move(onCompleted)});
    }

    // Operators. Values and completion pass through unless said otherwise.

    template <class Pred>
    Observable<T> Where(Pred pred) const {
        // The copy keeps the source's function alive after this observable is gone. The handler
        // below is not mutable, so pred must be callable as const.
        auto src = *this;
        return Observable<T>([src, pred](Observer<T> o) {
            auto next = std::move(o.next);
            return src.Subscribe(Observer<T>{[next, pred](const T& v) {
                                                 if (pred(v)) next(v);
                                             },
                                             std::move(o.completed)});
        });
    }

    // U is decayed, so an f returning const std::string& gives a stream of std::string values, not
    // of references.
    template <class F, class U = std::decay_t<std::invoke_result_t<F, const T&>>>
    Observable<U> Select(F f) const {
        auto src = *this;
        return Observable<U>([src, f](Observer<U> o) {
            auto next = std::move(o.next);
            return src.Subscribe(Observer<T>{[next, f](const T& v) { next(f(v)); }, std::move(o.completed)});
        });
    }

    // Runs `action` on each value before passing it on.
    template <class F>
    Observable<T> Do(F action) const {
        auto src = *this;
        // The action runs per subscription: with two subscribers to the result, each runs it for
        // the values it receives.
        return Observable<T>([src, action](Observer<T> o) {
            auto next = std::move(o.next);
            return src.Subscribe(Observer<T>{[next, action](const T& v) {
                                                 action(v);
                                                 next(v);
                                             },
                                             std::move(o.completed)});
        });
    }

    Observable<T> Skip(int count) const {
        auto src = *this;
        return Observable<T>([src, count](Observer<T> o) {
            // Made inside the subscribe function, so each subscription skips its own first values.
            // Skip(2) on 5, 6, 7 counts 2, 1, 0 and passes 7; a count of 0 or less passes
            // everything. Completion passes even if fewer values came.
            auto left = ::eng::detail::MakePooledShared<int>(count);
            auto next = std::move(o.next);
            return src.Subscribe(Observer<T>{[next, left](const T& v) {
                                                 if (*left > 0) {
                                                     --*left;
                                                     return;
                                                 }
                                                 next(v);
                                             },
                                             std::move(o.completed)});
        });
    }

    // The first `count` values, then completion; the source is let go first.
    Observable<T> Take(int count) const {
        // Handled apart, without subscribing to the source: the judge below decides only when a
        // value arrives, and with a count of 0 it would still pass that one.
        if (count <= 0) {
            return Observable<T>([](Observer<T> o) {
                if (o.completed) o.completed();
                return EmptyDisposable();
            });
        }
        return Limited([count](auto&) {
            // On the heap so that copies of the judge share one count. Take(2): the first value
            // brings it to 1 and passes, the second to 0, which passes and ends.
            auto left = ::eng::detail::MakePooledShared<int>(count);
            return [left](const T&) { return --*left > 0 ? Verdict::Pass : Verdict::PassAndEnd; };
        });
    }

    Observable<T> First() const { return Take(1); }

    template <class Pred>
    Observable<T> First(Pred pred) const {
        // If the source completes before a value matches, the result completes without a value.
        return Limited([pred](auto&) {
            return [pred](const T& v) { return pred(v) ? Verdict::PassAndEnd : Verdict::Drop; };
        });
    }

    // Values while `pred` holds; the first that fails it ends the stream unsaid.
    template <class Pred>
    Observable<T> TakeWhile(Pred pred) const {
        return Limited([pred](auto&) {
            return [pred](const T& v) { return pred(v) ? Verdict::Pass : Verdict::End; };
        });
    }

    // Values until `other` says anything; then completion. `other` firing
    // while this subscribes ends the stream before the source is subscribed.
    template <class U>
    Observable<T> TakeUntil(Observable<U> other) const {
        auto src = *this;
        return Observable<T>([src, other](Observer<T> o) {
            auto link = ::eng::detail::MakePooledShared<Link>(std::move(o));
            // Ends both subscriptions before saying completion, so nothing from the source can
            // follow it.
            auto stop = [link](const U&) {
                // End may destroy the handler that is running, and its captures with it; the local
                // pointer keeps the link alive until completion is told.
                auto self = link;
                if (self->done) return;
                self->End();
                if (self->down.completed) self->down.completed();
            };
            // The completion handler is left empty: `other` completing without a value does not
            // stop the stream.
            auto trigger = other.Subscribe(Observer<U>{stop, {}});
            link->trigger = trigger;
            // `other` spoke inside its subscribe call, when link->trigger was still null and End
            // had nothing to dispose. The trigger is let go here instead.
            if (link->done) {
                trigger->Dispose();
                return EmptyDisposable();
            }
            auto upstream = src.Subscribe(Observer<T>{[link](const T& v) {
                                                          if (!link->done) link->down.next(v);
                                                      },
                                                      [link] {
                                                          auto self = link;
                                                          if (self->done) return;
                                                          self->End();
                                                          if (self->down.completed) self->down.completed();
                                                      }});
            // The same for the source: an end during its subscribe call came before upstream was
            // stored.
            if (link->done) {
                upstream->Dispose();
                return EmptyDisposable();
            }
            link->upstream = std::move(upstream);
            return MakeDisposable([link] { link->End(); });
        });
    }

    // One subscription to the source shared by all subscribers: made by the
    // first, ended when the last leaves.
    Observable<T> Share() const;

private:
    // Pass forwards the value and goes on; PassAndEnd forwards it as the last one; Drop swallows
    // it and goes on; End swallows it and completes.
    enum class Verdict { Pass, PassAndEnd, Drop, End };

    // State of one subscription that can end itself. Limited leaves trigger null; TakeUntil uses
    // both handles.
    struct Link {
        explicit Link(Observer<T> o) : down(std::move(o)) {}
        Observer<T> down;
        DisposablePtr upstream;
        DisposablePtr trigger;
        bool done = false;
        // done is set first, so handlers reached while disposing return at once. The members are
        // emptied before Dispose is called, so a nested or second End finds nothing left to
        // dispose. Completion is not told here: callers that want it do so afterwards.
        void End() {
            done = true;
            auto up = std::exchange(upstream, nullptr);
            auto tr = std::exchange(trigger, nullptr);
            if (up) up->Dispose();
            if (tr) tr->Dispose();
        }
    };

    // A stream that may end itself: `makeJudge` builds, per subscription, a
    // judge telling for each value whether to pass it and whether to end.
    // Ending lets go of the source before the last value is passed on, also
    // when that happens inside the subscribe call.
    template <class MakeJudge>
    Observable<T> Limited(MakeJudge makeJudge) const {
        auto src = *this;
        return Observable<T>([src, makeJudge](Observer<T> o) {
            auto link = ::eng::detail::MakePooledShared<Link>(std::move(o));
            // One judge per subscription, so a count such as Take's starts fresh each time.
            auto judge = makeJudge(*link);
            auto upstream = src.Subscribe(Observer<T>{[link, judge](const T& v) mutable {
                                                          auto self = link;
                                                          if (self->done) return;
                                                          const Verdict verdict = judge(v);
                                                          if (verdict == Verdict::Drop) return;
                                                          if (verdict == Verdict::Pass) {
                                                              self->down.next(v);
                                                              return;
                                                          }
                                                          // Ending before passing the last value matters when
                                                          // its handler makes the source speak again: with
                                                          // Take(1) that nested value finds done set and is
                                                          // ignored.
                                                          self->End();
                                                          if (verdict == Verdict::PassAndEnd) self->down.next(v);
                                                          if (self->down.completed) self->down.completed();
                                                      },
                                                      [link] {
                                                          auto self = link;
                                                          if (self->done) return;
                                                          // The source finished by itself, so its handle is
                                                          // only dropped, not disposed.
                                                          self->done = true;
                                                          self->upstream = nullptr;
                                                          if (self->down.completed) self->down.completed();
                                                      }});
            // When the end came inside the subscribe call, End found no upstream to dispose, so it
            // is done here.
            if (link->done) {
                upstream->Dispose();
                return EmptyDisposable();
            }
            link->upstream = std::move(upstream);
            // Leaving from downstream ends the source silently, with no completion told.
            return MakeDisposable([link] { link->End(); });
        });
    }

    // Null only when default-made. What the function captures is shared by all copies and lives as
    // long as the last of them; Share relies on this for its common state.
    std::shared_ptr<const SubscribeFn> subscribe_;
};

// Lets any function of an observable be chained: `stream | DelayFrames(2)`.
template <class T, class Op>
    requires std::is_invocable_v<Op, const Observable<T>&>
auto operator|(const Observable<T>& source, Op op) {
    // The result is whatever op returns, which need not be an observable.
    return op(source);
}

template <class T>
Observable<T> Empty() {
    // Completes inside the subscribe call, unlike a default-made observable, which never
    // completes.
    return Observable<T>([](Observer<T> o) {
        if (o.completed) o.completed();
        return EmptyDisposable();
    });
}

// Says `value` inside the subscribe call, then completes.
template <class T>
Observable<T> Return(T value) {
    return Observable<T>([value](Observer<T> o) {
        o.next(value);
        if (o.completed) o.completed();
        return EmptyDisposable();
    });
}

// Every value of every source, in the order they arrive; completes when all have.
template <class T>
Observable<T> Merge(std::vector<Observable<T>> sources) {
    return Observable<T>([sources](Observer<T> o) {
        struct State {
            Observer<T> down;
            int running = 0;
            bool ended = false;
        };
        auto state = ::eng::detail::MakePooledShared<State>();
        state->down = std::move(o);
        // Set to the full count before subscribing, since sources may complete inside the loop.
        // Merging Return(1) and Return(2) goes 2, 1, 0 and completes once; counting up in the loop
        // would complete after the first.
        state->running = static_cast<int>(sources.size());
        auto all = ::eng::detail::MakePooledShared<CompositeDisposable>();
        // With no sources no completion would ever bring the count to zero, so it is told here.
        if (sources.empty()) {
            if (state->down.completed) state->down.completed();
            return DisposablePtr(all);
        }
        // Subscribed in vector order, so values said inside the subscribe calls come out in that
        // order.
        for (auto& source : sources) {
            all->Add(source.Subscribe(Observer<T>{[state](const T& v) {
                                                      if (!state->ended) state->down.next(v);
                                                  },
                                                  [state] {
                                                      auto self = state;
                                                      if (self->ended || --self->running > 0) return;
                                                      self->ended = true;
                                                      if (self->down.completed) self->down.completed();
                                                  }}));
        }
        return MakeDisposable([state, all] {
            // Set before disposing, so a source that speaks while being let go is not heard.
            state->ended = true;
            all->Dispose();
        });
    });
}

// The streams must carry the same value type; others do not convert to Observable<T>.
template <class T, class... Rest>
Observable<T> Merge(Observable<T> first, Rest... rest) {
    return Merge(std::vector<Observable<T>>{std::move(first), std::move(rest)...});
}

// Follows the latest inner stream: a new inner one ends the previous before
// it is subscribed. Completes when the outer and the current inner have.
template <class T>
Observable<T> Switch(Observable<Observable<T>> sources) {
    return Observable<T>([sources](Observer<T> o) {
        // generation numbers the inner streams, so that handlers of a replaced one can tell they
        // are out of date.
        struct State {
            Observer<T> down;
            SerialDisposable inner;
            std::uint64_t generation = 0;
            bool innerRunning = false;
            bool outerDone = false;
            bool ended = false;
            // Called when either side completes; whichever comes last tells completion. An outer
            // stream that ends while an inner one runs leaves that one going.
            void Finish() {
                if (ended || !outerDone || innerRunning) return;
                ended = true;
                if (down.completed) down.completed();
            }
        };
        auto state = ::eng::detail::MakePooledShared<State>();
        state->down = std::move(o);
        auto outer = sources.Subscribe(Observer<Observable<T>>{
            [state](const Observable<T>& inner) {
                auto self = state;
                if (self->ended) return;
                // Raised before the previous inner stream is ended, so anything that one still
                // says is stale. If the first holds 1 and a second arrives, generation is 2 and
                // the first's values no longer match.
                const std::uint64_t mine = ++self->generation;
                self->inner.Set(nullptr);
                // Set before subscribing, because the inner stream may complete inside that call
                // and clear it again.
                self->innerRunning = true;
                auto sub = inner.Subscribe(Observer<T>{[self, mine](const T& v) {
                                                           if (self->generation == mine && !self->ended)
                                                               self->down.next(v);
                                                       },
                                                       [self, mine] {
                                                           auto keep = self;
                                                           if (keep->generation != mine) return;
                                                           keep->innerRunning = false;
                                                           keep->Finish();
                                                       }});
                // While subscribing, this inner stream may have led to a newer one or to the end.
                // Storing its handle then would displace the newer subscription, so it is disposed
                // instead.
                if (self->generation == mine && !self->ended)
                    self->inner.Set(std::move(sub));
                else
                    sub->Dispose();
            },
            [state] {
                auto self = state;
                self->outerDone = true;
                self->Finish();
            }});
        return MakeDisposable([state, outer] {
            // Silences both handlers before the outer and then the inner subscription are let go.
            state->ended = true;
            outer->Dispose();
            state->inner.Dispose();
        });
    });
}

template <class T>
Observable<T> Observable<T>::Share() const {
    // Made once per Share call and captured by the returned observable, so its copies join the
    // same source subscription.
    struct State {
        std::shared_ptr<detail::SubscriberList<T>> list = ::eng::detail::MakePooledShared<detail::SubscriberList<T>>();
        DisposablePtr connection;
        int subscribers = 0;
        bool completed = false;
        ~State() {
            if (connection) connection->Dispose();
        }
    };
    auto src = *this;
    auto state = ::eng::detail::MakePooledShared<State>();
    return Observable<T>([src, state](Observer<T> o) -> DisposablePtr {
        // Latecomers get completion at once: earlier values are not repeated and the source is not
        // subscribed again.
        if (state->completed) {
            if (o.completed) o.completed();
            return EmptyDisposable();
        }
        // Added before the source is subscribed, so the first subscriber also hears values said
        // inside that call.
        const auto id = state->list->Add(std::move(o));
        // Subscribers hold the sharing strongly: a temporary shared stream keeps working.
        auto leave = MakeDisposable([state, id] {
            auto s = state;
            s->list->Remove(id);
            // Two subscribers count 2, 1, 0 as they leave, and only the last lets go of the
            // source. A later subscriber then brings the count back to 1 and subscribes to it
            // anew, unless it had completed.
            if (--s->subscribers == 0) {
                auto connection = std::exchange(s->connection, nullptr);
                if (connection) connection->Dispose();
            }
        });
        if (++state->subscribers == 1) {
            auto connection = src.Subscribe(Observer<T>{[state](const T& v) { state->list->Deliver(v); },
                                                        [state] {
                                                            auto s = state;
                                                            // Set before the list is told, so a handler that
                                                            // subscribes again on completion takes the early
                                                            // exit above instead of joining a finished list.
                                                            s->completed = true;
                                                            s->connection = nullptr;
                                                            s->list->Complete();
                                                        }});
            // A source that completed inside its subscribe call has already cleared the
            // connection, so the handle is disposed rather than stored.
            if (state->subscribers > 0 && !state->completed)
                state->connection = std::move(connection);
            else
                connection->Dispose();
        }
        return leave;
    });
}

}  // namespace eng::rx

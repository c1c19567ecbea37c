#pragma once
// The one publish/subscribe channel. Raising delivers synchronously to the
// subscribers present at that moment, in subscription order; a subscriber
// names one event type and receives exactly the events of that run-time type.

#include <type_traits>
#include <typeinfo>

#include "engine/rx/observable.h"
#include "engine/rx/subject.h"
#include "toolbox/events/event.h"

namespace toolbox {

class EventBus {
public:
    EventBus() = default;
    EventBus(const EventBus&) = delete;
    EventBus& operator=(const EventBus&) = delete;

    // Hands `event` to every current subscriber of its exact type. A handler
    // that throws ends this delivery and the exception leaves Raise.
    void Raise(const IEvent& event) { eventRaised.OnNext(&event); }

    // The events whose run-time type is exactly T: a value event as each
    // subscriber's own copy, an object event as the object raised (lent for
    // the handler's call). A stream for an abstract type (IEvent itself) says
    // nothing.
    template <class T>
    eng::rx::Observable<T> AsObservable() const {
        static_assert(std::is_base_of_v<IEvent, T>, "event types derive from IEvent");
        if constexpr (std::is_abstract_v<T>) {
            return eng::rx::Observable<T>();
        } else if constexpr (std::is_base_of_v<ValueEvent, T>) {
            return eventRaised.AsObservable()
                .Where([](const IEvent* event) { return typeid(*event) == typeid(T); })
                .Select([](const IEvent* event) { return static_cast<const T&>(*event); });
        } else {
            auto raised = eventRaised.AsObservable();
            return eng::rx::Observable<T>([raised](eng::rx::Observer<T> o) {
                auto next = std::move(o.next);
                return raised.Subscribe(eng::rx::Observer<const IEvent*>{
                    [next](const IEvent* const& event) {
                        if (typeid(*event) == typeid(T)) next(static_cast<const T&>(*event));
                    },
                    std::move(o.completed)});
            });
        }
    }

    // The events whose run-time type is exactly `eventType`; no type matches
    // nothing. The event is lent for the handler's call only.
    eng::rx::Observable<const IEvent*> AsObservable(const std::type_info* eventType) const;

private:
    eng::rx::Subject<const IEvent*> eventRaised;
};

// The registered bus; fails when none is registered (or an empty one is).
EventBus& RequireEventBus();

}  // namespace toolbox

/*
 * Filters the bus by a type known only at run time, and fetches the registered bus.
 */
#include "toolbox/events/event_bus.h"

#include "toolbox/config/service_locator.h"

namespace toolbox {

// The filter keeps the pointer, not a copy; typeid results qualify, since they last until the
// program ends.
eng::rx::Observable<const IEvent*> EventBus::AsObservable(const std::type_info* eventType) const {
    if (eventType == nullptr) return eng::rx::Observable<const IEvent*>();
    return eventRaised.AsObservable().Where(
        [eventType](const IEvent* event) { return typeid(*event) == *eventType; });
}

}  // namespace toolbox

namespace toolbox {

EventBus& RequireEventBus() {
    return *ServiceLocator::RequireService<EventBus>();
}

}  // namespace toolbox

/*
 * Ties an authored event name to authored calls: creation resolves the name to a type and
 * subscribes to it on the bus, and each matching event then resolves and invokes the calls in list
 * order. The subscription is handed to the component's lifetime, because its handler captures
 * this.
 */
#include "toolbox/events/event_callback.h"

#include <optional>

#include "engine/assets/fields.h"
#include "engine/core/app_context.h"
#include "engine/core/scene_object.h"
#include "engine/log/log.h"
#include "toolbox/events/event_bus.h"
#include "toolbox/events/event_types.h"

namespace toolbox {

void EventCallback::Describe(eng::FieldVisitor& v) {
    eng::Component::Describe(v);
    v.Field("eventToListen", eventToListen);
    v.Field("OnRaised", OnRaised);
}

void EventCallback::OnCreated() {
    EventBus& bus = RequireEventBus();
    // The name is read once, here, so SetEventToListen must come before OnCreated; an empty or
    // unknown name gives null, and the bus answers null with a stream that matches nothing.
    const std::type_info* type = EventTypes::Resolve(eventToListen);
    GetLifetime().Add(bus.AsObservable(type).Subscribe([this](const IEvent*) { Run(); }));
}

void EventCallback::Run() {
    // Resolved at each event: a target may have been destroyed meanwhile,
    // and a missing one is simply skipped.
    const eng::BoundCallRegistry& calls = eng::AppContext::Get().BoundCalls();
    for (std::size_t i = 0; i < OnRaised.size(); ++i) {
        std::string error;
        std::optional<eng::ResolvedCall> call = calls.Resolve(OnRaised[i], &error);
        if (call) call->Invoke();
    }
}

std::vector<std::string> EventCallback::EventTypeNames() {
    std::vector<std::string> names;
    for (const auto& entry : EventTypes::All()) names.push_back(entry.fullName);
    return names;
}

void RegisterEventsClasses(eng::AppContext& app) {
    app.Classes().RegisterComponent<EventCallback>("EventCallback");
}

}  // namespace toolbox

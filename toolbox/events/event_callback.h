#pragma once
// A scene component that runs its authored calls whenever an event of the
// authored type is raised on the bus, for as long as its object lives.

#include <string>
#include <vector>

#include "engine/core/bound_calls.h"
#include "engine/core/component.h"

namespace eng {
class AppContext;
}

namespace toolbox {

class EventCallback : public eng::Component {
public:
    // Run in order for each matching event.
    std::vector<eng::BoundCall> OnRaised;

    void Describe(eng::FieldVisitor& v) override;
    void OnCreated() override;

    // The editor's choice for eventToListen: every known event type.
    static std::vector<std::string> EventTypeNames();

    // For code that builds the component by hand (tests, tools).
    void SetEventToListen(std::string fullTypeName) { eventToListen = std::move(fullTypeName); }

private:
    void Run();

    // The full name of the event type to react to.
    std::string eventToListen;
};

// Registers EventCallback with the class registry.
void RegisterEventsClasses(eng::AppContext& app);

}  // namespace toolbox

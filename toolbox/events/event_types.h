#pragma once
// The event types that code has made known by name, so that authored data
// (an event callback's chosen event) can name one. Each entry shows the
// type's short name and stores its full name, which is what data refers to.

#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

#include "toolbox/events/event.h"

namespace toolbox {

class EventTypes {
public:
    struct Entry {
        std::string shortName;  // shown in the editor's choice
        std::string fullName;   // stored in data
        const std::type_info* type;
    };

    // Makes T known; registering a type again changes nothing.
    template <class T>
    static void Register() {
        static_assert(std::is_base_of_v<IEvent, T>, "event types derive from IEvent");
        Add(typeid(T));
    }

    // Every known type, IEvent itself first, then in registration order.
    static const std::vector<Entry>& All();

    // The type stored under `fullName`, or nullptr when no known type has it.
    static const std::type_info* Resolve(std::string_view fullName);

private:
    static void Add(const std::type_info& type);
    static std::vector<Entry>& Entries();
};

}  // namespace toolbox

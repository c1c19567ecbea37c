/*
 * Keeps one process-wide list of event types, extended by Add and searched by full name when
 * authored data is resolved.
 */
#include "toolbox/events/event_types.h"

#include "engine/text/type_name.h"

namespace toolbox {

std::vector<EventTypes::Entry>& EventTypes::Entries() {
    // Built on first use, so a Register call made during another source file's static
    // initialization still finds the list ready, with IEvent in front.
    static std::vector<Entry> entries = [] {
        const std::type_info& root = typeid(IEvent);
        return std::vector<Entry>{{eng::text::ShortTypeName(eng::text::FullTypeName(root)), eng::text::FullTypeName(root), &root}};
    }();
    return entries;
}

void EventTypes::Add(const std::type_info& type) {
    auto& entries = Entries();
    // Compares the type_info objects, not their addresses, which may differ for one type.
    for (const auto& entry : entries)
        if (*entry.type == type) return;
    const std::string full = eng::text::FullTypeName(type);
    entries.push_back({eng::text::ShortTypeName(full), full, &type});
}

const std::vector<EventTypes::Entry>& EventTypes::All() { return Entries(); }

const std::type_info* EventTypes::Resolve(std::string_view fullName) {
    if (fullName.empty()) return nullptr;
    for (const auto& entry : Entries())
        if (entry.fullName == fullName) return entry.type;
    return nullptr;
}

}  // namespace toolbox

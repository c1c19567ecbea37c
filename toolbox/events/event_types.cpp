#include "toolbox/events/event_types.h"

namespace toolbox {

std::vector<EventTypes::Entry>& EventTypes::Entries() {
    static std::vector<Entry> entries = [] {
        const std::type_info& root = typeid(IEvent);
        return std::vector<Entry>{{ShortTypeName(root), FullTypeName(root), &root}};
    }();
    return entries;
}

void EventTypes::Add(const std::type_info& type) {
    auto& entries = Entries();
    for (const auto& entry : entries)
        if (*entry.type == type) return;
    entries.push_back({ShortTypeName(type), FullTypeName(type), &type});
}

const std::vector<EventTypes::Entry>& EventTypes::All() { return Entries(); }

const std::type_info* EventTypes::Resolve(std::string_view fullName) {
    if (fullName.empty()) return nullptr;
    for (const auto& entry : Entries())
        if (entry.fullName == fullName) return entry.type;
    return nullptr;
}

}  // namespace toolbox

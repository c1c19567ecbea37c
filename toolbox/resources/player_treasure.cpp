/*
 * Keeps one resource per identifier: a vector holds the entries in creation order, and a map leads
 * from the identifier to an index in it. Every lookup goes through GetOrCreate, so Add and Remove
 * on an unknown identifier also create an entry and announce it.
 */
#include "toolbox/resources/player_treasure.h"

#include <algorithm>

#include <fmt/format.h>
#include <stdexcept>

#include "toolbox/events/event_bus.h"
#include "toolbox/resources/resource.h"
#include "toolbox/resources/resource_extensions.h"

namespace toolbox {

std::shared_ptr<ICountableResource> PlayerTreasure::GetOrCreate(const std::shared_ptr<Id>& id,
                                                                const ResourceFactory& resourceFactory) {
    if (!id) throw std::invalid_argument("PlayerTreasure: the resource id is absent");
    if (auto it = treasure.find(id.get()); it != treasure.end()) return entries[it->second].resource;
    auto resource = resourceFactory ? resourceFactory() : nullptr;
    if (!resource)
        throw std::invalid_argument(
            fmt::format("PlayerTreasure: the factory made no resource for id '{}'", id->Value()));
    // The size before the push is the index the new entry gets: with three entries stored, it is
    // 3.
    treasure.emplace(id.get(), entries.size());
    entries.push_back({id, resource});
    // Raised after the entry is stored, so a handler that asks for the same identifier finds it
    // instead of making another.
    RequireEventBus().Raise(ResourceAddedToTreasureEvent(resource, this));
    return resource;
}

std::shared_ptr<ICountableResource> PlayerTreasure::GetOrCreate(const std::shared_ptr<Id>& id) {
    return GetOrCreate(id, [&id] { return std::make_shared<Resource>(id); });
}

void PlayerTreasure::Add(const std::shared_ptr<Id>& key, int amount) {
    auto resource = GetOrCreate(key);
    resource->Set(WrappingAdd(resource->Current(), amount));
}

void PlayerTreasure::Remove(const std::shared_ptr<Id>& key, int amount) {
    auto resource = GetOrCreate(key);
    // Removing 8 from 5 gives -3, which is stored as 0.
    resource->Set(std::max(WrappingSubtract(resource->Current(), amount), 0));
}

void PlayerTreasure::ForeachItem(const std::function<void(ICountableResource&)>& dlg) const {
    std::vector<std::shared_ptr<ICountableResource>> snapshot;
    snapshot.reserve(entries.size());
    // Walking entries directly would break if dlg made an entry, because push_back may reallocate
    // the vector.
    for (const Entry& entry : entries) snapshot.push_back(entry.resource);
    for (const auto& resource : snapshot) dlg(*resource);
}

}  // namespace toolbox

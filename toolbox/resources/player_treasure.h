#pragma once
// The player's resources, one per kind. An entry is made on first use and
// announced on the event bus; entries are never removed.

#include <functional>
#include <memory>
#include <vector>

#include "toolbox/events/event.h"
#include "toolbox/identifiers/id.h"
#include "toolbox/resources/reactive_number.h"

namespace toolbox {

// Raised by the treasure that made the entry, once per new entry.
struct ResourceAddedToTreasureEvent : ValueEvent {
    ResourceAddedToTreasureEvent(std::shared_ptr<ICountableResource> resource, IEventSender* sender)
        : AddedResource(std::move(resource)), sender_(sender) {}
    IEventSender* Sender() const override { return sender_; }

    const std::shared_ptr<ICountableResource> AddedResource;

  private:
    IEventSender* sender_;
};

class PlayerTreasure : public IEventSender {
  public:
    using ResourceFactory = std::function<std::shared_ptr<ICountableResource>()>;

    PlayerTreasure() = default;
    PlayerTreasure(const PlayerTreasure&) = delete;
    PlayerTreasure& operator=(const PlayerTreasure&) = delete;

    // The entry of kind `id`; made by `resourceFactory` (called once) and
    // announced before this returns when there was none. Two identifiers of
    // one value name one entry.
    std::shared_ptr<ICountableResource> GetOrCreate(const std::shared_ptr<Id>& id,
                                                    const ResourceFactory& resourceFactory);
    // As above with a plain resource of amount 0.
    std::shared_ptr<ICountableResource> GetOrCreate(const std::shared_ptr<Id>& id);

    // Unbounded, wrapping like a 32-bit integer.
    void Add(const std::shared_ptr<Id>& key, int amount);
    // Never below 0.
    void Remove(const std::shared_ptr<Id>& key, int amount);

    // Every entry present at the call, in creation order. An entry created by
    // `dlg` is not visited; its announcement serves it.
    void ForeachItem(const std::function<void(ICountableResource&)>& dlg) const;

  private:
    struct Entry {
        std::shared_ptr<Id> key;  // keeps the map's key alive
        std::shared_ptr<ICountableResource> resource;
    };
    std::vector<Entry> entries;   // creation order
    IdMap<std::size_t> treasure;  // kind -> index in entries
};

}  // namespace toolbox

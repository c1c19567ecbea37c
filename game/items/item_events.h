#pragma once
// Bus events of the items. Neither names a sender.

#include "toolbox/events/event.h"

namespace game {

class CollectableItem;

// Raised for every swallowed item that becomes a soldier, while the item is
// still active in its place in the scene.
class ItemSwallowedEvent : public toolbox::IEvent {
  public:
    ItemSwallowedEvent(CollectableItem* swallowedItem, int experienceGained)
        : swallowedItem_(swallowedItem), experienceGained_(experienceGained) {}
    toolbox::IEventSender* Sender() const override { return nullptr; }
    int ExperienceGained() const { return experienceGained_; }
    CollectableItem* SwallowedItem() const { return swallowedItem_; }

  private:
    CollectableItem* swallowedItem_;
    int experienceGained_;
};

class ItemPouredEvent : public toolbox::IEvent {
  public:
    explicit ItemPouredEvent(int moneyWorth) : MoneyWorth(moneyWorth) {}
    toolbox::IEventSender* Sender() const override { return nullptr; }

    int MoneyWorth;
};

}  // namespace game

#pragma once
// Events of purchases. Neither names a sender.

#include <string>

#include "toolbox/events/event.h"

namespace game {

// Raised one frame after each purchase.
class UpgradeEvent : public toolbox::IEvent {
public:
    UpgradeEvent(std::string upgradedAttribute, int levelAfterUpgrade)
        : UpgradedAttribute(std::move(upgradedAttribute)), LevelAfterUpgrade(levelAfterUpgrade) {}
    toolbox::IEventSender* Sender() const override { return nullptr; }

    std::string UpgradedAttribute;
    int LevelAfterUpgrade;
};

class MoneyChangedEvent : public toolbox::IEvent {
public:
    explicit MoneyChangedEvent(int amount) : amount_(amount) {}
    toolbox::IEventSender* Sender() const override { return nullptr; }
    int Amount() const { return amount_; }

private:
    int amount_;
};

}  // namespace game

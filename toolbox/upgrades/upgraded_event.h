#pragma once
// Raised by UpgradeSetup::Apply after the property was written.

#include "toolbox/events/event.h"

namespace toolbox {

class IUpgradableAttributes;

struct UpgradedEvent : ValueEvent {
    UpgradedEvent(IUpgradableAttributes* upgradedAttributes, IEventSender* sender)
        : UpgradedAttributes(upgradedAttributes), sender_(sender) {}
    // The UpgradeSetup that was applied.
    IEventSender* Sender() const override { return sender_; }

    IUpgradableAttributes* const UpgradedAttributes;

  private:
    IEventSender* sender_;
};

}  // namespace toolbox

#pragma once
// Raised when the first soldier of a drawing phase stands on the field.

#include "toolbox/events/event.h"

namespace game {

class FirstSoldierPlacedEvent : public toolbox::IEvent {
  public:
    FirstSoldierPlacedEvent() = default;
    toolbox::IEventSender* Sender() const override { return nullptr; }
};

}  // namespace game

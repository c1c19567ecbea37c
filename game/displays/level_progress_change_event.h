#pragma once
// An amount of level progress for the attack phase's progress bar.

#include "toolbox/events/event.h"

namespace game {

class LevelProgressChangeEvent : public toolbox::IEvent {
  public:
    explicit LevelProgressChangeEvent(int amount) : amount_(amount) {}
    int Amount() const { return amount_; }
    toolbox::IEventSender* Sender() const override { return nullptr; }

  private:
    int amount_;
};

}  // namespace game

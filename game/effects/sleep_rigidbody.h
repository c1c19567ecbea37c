#pragma once
// Puts its object's rigid body to sleep the moment the object is created, so
// that an authored item rests until something wakes it.

#include "engine/core/component.h"

namespace game {

class SleepRigidbody : public eng::Component {
  private:
    void OnCreated() override;
};

}  // namespace game

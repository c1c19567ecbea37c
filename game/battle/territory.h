#pragma once
// Marks a ground area of the battlefield as one side's own.

#include <cstdint>

#include "engine/core/component.h"

namespace game {

class Territory : public eng::Component {
  public:
    bool isEnemy = false;

    // Fixed when the component is created: the enemy's id on enemy ground,
    // else the player's.
    std::uint32_t OwnerId() const { return ownerId_; }

    void Describe(eng::FieldVisitor& v) override;

  private:
    void OnCreated() override;

    std::uint32_t ownerId_ = 0;
};

}  // namespace game

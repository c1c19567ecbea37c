#pragma once
// The stats of one soldier kind, shared by every soldier of that kind.

#include <optional>

#include "engine/assets/data_asset.h"

namespace game {

class SoldierSetup : public eng::DataAsset {
  public:
    float MaxHealth = 0.0f;
    float Damage = 0.0f;
    // Seconds between attacks and the length of the move lock after one; also
    // scales the attack animation's speed. Must be above 0.
    float AttackCooldown = 0.0f;
    float MoveSpeed = 0.0f;          // units per second
    float AttackRadius = 0.0f;       // attack trigger and opponent scan
    float MoveUntilDistance = 0.0f;  // a soldier this close to its move target stands
    int MoneyWorth = 0;              // paid when an enemy of this kind dies

    void Describe(eng::FieldVisitor& v) override;
    // A cooldown of 0 or less would make the attack animation's speed infinite
    // and let a soldier attack every frame.
    std::optional<Problem> Validate() const override;
};

}  // namespace game

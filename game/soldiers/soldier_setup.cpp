/*
 * Lists a soldier kind's stats by name and rejects a cooldown that cannot be used.
 */
#include "game/soldiers/soldier_setup.h"

#include <cmath>
#include <string>

#include "engine/assets/fields.h"

namespace game {

void SoldierSetup::Describe(eng::FieldVisitor& v) {
    DataAsset::Describe(v);
    v.Field("MaxHealth", MaxHealth);
    v.Field("Damage", Damage);
    v.Field("AttackCooldown", AttackCooldown);
    v.Field("MoveSpeed", MoveSpeed);
    v.Field("AttackRadius", AttackRadius);
    v.Field("MoveUntilDistance", MoveUntilDistance);
    v.Field("MoneyWorth", MoneyWorth);
}

std::optional<eng::DataAsset::Problem> SoldierSetup::Validate() const {
    // The negated comparison also catches NaN, for which `> 0` is false; positive infinity passes
    // it and is stopped by the finite check.
    if (!(AttackCooldown > 0.0f) || !std::isfinite(AttackCooldown))
        return Problem{"AttackCooldown",
                       "must be a finite number above 0, got " + std::to_string(AttackCooldown)};
    return std::nullopt;
}

}  // namespace game

#include "game/soldiers/soldier_setup.h"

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

}  // namespace game

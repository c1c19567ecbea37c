#include "game/upgrades/player_money.h"

#include <cstdint>

#include "game/config/int_math.h"

namespace game {

void PlayerMoney::Add(int amount) { money.SetValue(SaturatingAdd(money.Value(), amount)); }
// Widened before negating, because the lowest int, -2147483648, has no positive counterpart in an
// int.
void PlayerMoney::Remove(int amount) { money.SetValue(SaturatingAdd(money.Value(), -static_cast<std::int64_t>(amount))); }

}  // namespace game

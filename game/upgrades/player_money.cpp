#include "game/upgrades/player_money.h"

#include <cstdint>
#include <limits>

namespace game {
namespace {

int SaturatedSum(int a, std::int64_t b) {
    const std::int64_t sum = static_cast<std::int64_t>(a) + b;
    if (sum > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
    if (sum < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
    return static_cast<int>(sum);
}

}  // namespace

void PlayerMoney::Add(int amount) { money.SetValue(SaturatedSum(money.Value(), amount)); }
void PlayerMoney::Remove(int amount) { money.SetValue(SaturatedSum(money.Value(), -static_cast<std::int64_t>(amount))); }

}  // namespace game

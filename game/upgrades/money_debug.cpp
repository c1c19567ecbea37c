/*
 * Adds money through the registered player money service, and does nothing while none is
 * registered.
 */
#include "game/upgrades/money_debug.h"

#include "game/upgrades/player_money.h"
#include "toolbox/config/service_locator.h"

namespace game {

void MoneyDebug::GiveMoney(int amount) {
    if (auto money = toolbox::ServiceLocator::GetService<PlayerMoney>()) money->Add(amount);
}

}  // namespace game

/*
 * Sets the upgrade levels to zero and then asks for a save.
 */
#include "game/upgrades/upgrade_resetter.h"

#include "game/config/save_store.h"
#include "game/upgrades/upgradable_attributes.h"
#include "toolbox/config/service_locator.h"
#include "toolbox/events/event_bus.h"

namespace game {

void UpgradeResetter::ResetAllUpgrades() {
    auto attributes = toolbox::ServiceLocator::RequireService<UpgradableAttributes>();
    attributes->SetCollectPhaseTimeLevel(0.0f);
    attributes->SetHoleSpeedLevel(0.0f);
    attributes->SetHoleSizeLevel(0.0f);
    // Raised last, so whoever saves in response reads the zeroed levels and not the old ones.
    toolbox::RequireEventBus().Raise(SaveEvent());
}

}  // namespace game

#pragma once
// Puts the three upgrades back to level zero after a won battle, and saves.

namespace game {

class UpgradeResetter {
public:
    // Writes the levels directly (no UpgradedEvent: the hole and the timer keep
    // their values until the next level starts them), then raises SaveEvent.
    void ResetAllUpgrades();
};

}  // namespace game

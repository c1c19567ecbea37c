#pragma once
// The control that buys one upgrade: usable while the money covers the price
// and the level is below MaxLevel; shows the level, the price and the gain of
// the next purchase. Refreshed every frame; nothing is cached.

#include <memory>

#include "engine/core/component.h"
#include "engine/core/handle.h"

namespace eng::ui {
class Button;
class Label;
}  // namespace eng::ui
namespace toolbox {
class CurvedFloatVariableAsset;
class EventBus;
class UpgradeSetup;
}  // namespace toolbox

namespace game {

class PlayerMoney;
class UpgradableAttributes;
class UpgradeEffect;

class UpgradeButton : public eng::Component {
public:
    toolbox::UpgradeSetup* UpgradeSetup = nullptr;
    game::UpgradeEffect* UpgradeEffect = nullptr;  // may be empty
    toolbox::CurvedFloatVariableAsset* CostMultiplierByLevel = nullptr;
    int MaxLevel = 0;
    eng::Handle<eng::ui::Button> button;
    eng::Handle<eng::ui::Label> Cost;
    eng::Handle<eng::ui::Label> CurrentLevelText;
    eng::Handle<eng::ui::Label> ChangeText;  // may be empty

    // The setup's level rounded to the nearest whole number; 0 for NaN,
    // saturated at the int range.
    int CurrentLevel() const;
    // The base cost times the multiplier at CurrentLevel / MaxLevel, truncated
    // toward zero; the largest int when that is NaN or out of range, so such a
    // price is never affordable.
    int MultipliedCost() const;

    // Enables the button and writes the texts (what every frame does).
    void Refresh();

    void Describe(eng::FieldVisitor& v) override;

private:
    void OnStarted() override;
    void OnFrame(float dt) override;
    void Buy();
    bool CanBuy() const;
    bool CanBuyAt(int level, int cost) const;
    int CostAt(int level) const;

    std::shared_ptr<UpgradableAttributes> attributes_;
    std::shared_ptr<PlayerMoney> money_;
    std::shared_ptr<toolbox::EventBus> bus_;
};

}  // namespace game

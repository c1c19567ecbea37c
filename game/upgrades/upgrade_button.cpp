#include "game/upgrades/upgrade_button.h"

#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>

#include "engine/core/scene_object.h"  // before fields.h, whose handle code needs it
#include "engine/assets/fields.h"
#include "engine/core/world.h"
#include "engine/log/log.h"
#include "engine/text/format.h"
#include "engine/ui/button.h"
#include "engine/ui/label.h"
#include "game/config/int_math.h"
#include "game/config/save_store.h"
#include "game/upgrades/player_money.h"
#include "game/upgrades/upgradable_attributes.h"
#include "game/upgrades/upgrade_effect.h"
#include "game/upgrades/upgrade_events.h"
#include "toolbox/config/service_locator.h"
#include "toolbox/events/event_bus.h"
#include "toolbox/upgrades/curved_variable_asset.h"
#include "toolbox/upgrades/upgrade_setup.h"

namespace game {
namespace {

constexpr int kIntMax = std::numeric_limits<int>::max();
// 2^31 as a float: every float below it and at or above -2^31 fits an int.
constexpr float kTwoPow31 = 2147483648.0f;

}  // namespace

void UpgradeButton::Describe(eng::FieldVisitor& v) {
    Component::Describe(v);
    v.Field("UpgradeSetup", UpgradeSetup);
    v.Field("UpgradeEffect", UpgradeEffect);
    v.Field("CostMultiplierByLevel", CostMultiplierByLevel);
    v.Field("MaxLevel", MaxLevel);
    v.Field("button", button);
    v.Field("Cost", Cost);
    v.Field("CurrentLevelText", CurrentLevelText);
    v.Field("ChangeText", ChangeText);
}

int UpgradeButton::CurrentLevel() const {
    if (!UpgradeSetup) throw std::logic_error("UpgradeButton on '" + Object().Name() + "': UpgradeSetup is not set");
    auto attributes =
        attributes_ ? attributes_ : toolbox::ServiceLocator::RequireService<UpgradableAttributes>();
    return TruncateToInt(std::nearbyint(UpgradeSetup->CurrentLevel(attributes.get())));
}

int UpgradeButton::MultipliedCost() const { return CostAt(CurrentLevel()); }

int UpgradeButton::CostAt(int level) const {
    if (!CostMultiplierByLevel)
        throw std::logic_error("UpgradeButton on '" + Object().Name() + "': CostMultiplierByLevel is not set");
    const float rate = static_cast<float>(level) / static_cast<float>(MaxLevel);
    const float cost = CostMultiplierByLevel->Variable.Evaluate(rate) * static_cast<float>(UpgradeSetup->Cost());
    if (std::isnan(cost) || cost >= kTwoPow31 || cost < -kTwoPow31) return kIntMax;
    return static_cast<int>(cost);  // truncation toward zero
}

bool UpgradeButton::CanBuy() const {
    const int level = CurrentLevel();
    return CanBuyAt(level, CostAt(level));
}

bool UpgradeButton::CanBuyAt(int level, int cost) const {
    return money_->CurrentMoney() >= cost && level < MaxLevel;
}

void UpgradeButton::OnStarted() {
    // Without these every refresh would fail; say so once and stay idle.
    const char* missing = !UpgradeSetup ? "UpgradeSetup" : !CostMultiplierByLevel ? "CostMultiplierByLevel" : nullptr;
    if (missing) {
        eng::log::Error("UpgradeButton on '{}': {} is not set; the button stays idle", Object().Name(), missing);
        SetEnabled(false);
        return;
    }
    attributes_ = toolbox::ServiceLocator::RequireService<UpgradableAttributes>();
    money_ = toolbox::ServiceLocator::RequireService<PlayerMoney>();
    bus_ = toolbox::ServiceLocator::RequireService<toolbox::EventBus>();
    if (eng::ui::Button* ui = button.Get()) GetLifetime().Add(ui->OnClick().Connect([this] { Buy(); }));
}

void UpgradeButton::OnFrame(float) { Refresh(); }

void UpgradeButton::Refresh() {
    if (!money_) return;  // not started yet
    // The level is looked up by property name: once per refresh.
    const int level = CurrentLevel();
    const int cost = CostAt(level);
    const bool usable = CanBuyAt(level, cost);
    if (eng::ui::Button* ui = button.Get()) ui->interactable = usable;
    if (eng::ui::Label* label = CurrentLevelText.Get()) label->SetText(std::to_string(level));
    if (eng::ui::Label* label = Cost.Get()) label->SetText(eng::text::Format("<sprite=0>{0}", cost));
    if (UpgradeEffect && ChangeText) {
        auto curves = toolbox::ServiceLocator::RequireService<UpgradableAttributeCurves>();
        UpgradeEffect->UpdateEffectText(*ChangeText.Get(), *UpgradeSetup, *attributes_, *curves);
    }
}

void UpgradeButton::Buy() {
    // The button's interactable flag is only as fresh as the last refresh; a
    // second click in the same frame must not overspend or pass MaxLevel.
    if (!CanBuy()) return;
    money_->Remove(MultipliedCost());
    UpgradeSetup->Apply(attributes_.get());
    // Dies with the button: one destroyed within the frame raises nothing.
    GetLifetime().Add(GetWorld().GetScheduler().DelayFrames(1, [this] {
        bus_->Raise(SaveEvent());
        bus_->Raise(UpgradeEvent(UpgradeSetup->Property(), CurrentLevel()));
    }));
}

}  // namespace game

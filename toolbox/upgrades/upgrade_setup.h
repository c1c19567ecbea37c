#pragma once
// One purchasable upgrade: which float property of an attributes object a
// purchase raises, by how much (increasePerUpgrade / increaseDividend) and
// its base price. Whether a purchase is allowed and what it costs is the
// caller's business.

#include <stdexcept>
#include <optional>
#include <string>

#include "engine/assets/data_asset.h"
#include "toolbox/events/event.h"

namespace eng {
class AppContext;
class FieldVisitor;
}  // namespace eng

namespace toolbox {

class IUpgradableAttributes;

// The setup names a property the attributes object does not have.
class InvalidPropertyError : public std::invalid_argument {
  public:
    using std::invalid_argument::invalid_argument;
};

// The named property exists but is not a float.
class InvalidCastError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

class UpgradeSetup : public eng::DataAsset, public IEventSender {
  public:
    UpgradeSetup();

    int IncreasePerUpgrade() const { return increasePerUpgrade; }
    int IncreaseDividend() const { return increaseDividend; }
    int Cost() const { return cost; }
    const std::string& Property() const { return property; }
    const std::string& UpgradeTextOnUI() const { return upgradeTextOnUI; }

    // Adds one step to the property (in single precision), then raises
    // UpgradedEvent on the event bus. Fails, changing nothing, for an absent
    // attributes object, an unknown property or a dividend that is not positive.
    virtual void Apply(IUpgradableAttributes* attributes);
    // The property times increaseDividend, unrounded (five default steps
    // from 0 give 4.9999995).
    float CurrentLevel(IUpgradableAttributes* attributes) const;

    // Empty when the authored values are usable, else what is wrong.
    std::string Problem() const;

    void Describe(eng::FieldVisitor& v) override;
    std::optional<eng::DataAsset::Problem> Validate() const override;

  private:
    float& PropertyOf(IUpgradableAttributes* attributes, const char* operation) const;

    std::string className;
    std::string property;
    std::string upgradeTextOnUI;
    int increasePerUpgrade;
    int increaseDividend;
    int cost = 0;
};

// Makes UpgradeSetup, the curve-variable assets and UpgradedEvent known by name.
void RegisterUpgradesClasses(eng::AppContext& app);

}  // namespace toolbox

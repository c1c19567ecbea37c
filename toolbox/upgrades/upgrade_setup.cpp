/*
 * Raises a float property, found by name on an attributes object, by one upgrade step, and reads
 * it back as a level. Both operations go through PropertyOf, which checks the object, the
 * property, its type and the setup's own values before handing out a reference to the member.
 * Apply then writes through that reference and announces the change on the event bus.
 */
#include "toolbox/upgrades/upgrade_setup.h"

#include "engine/assets/fields.h"
#include "engine/core/app_context.h"
#include "toolbox/events/event_bus.h"
#include "toolbox/events/event_types.h"
#include "toolbox/upgrades/curved_variable_asset.h"
#include "toolbox/upgrades/upgradable_attributes.h"
#include "toolbox/upgrades/upgraded_event.h"

namespace toolbox {

// The defaults make one step 1 / 100 = 0.01 and already pass Validate.
UpgradeSetup::UpgradeSetup() : increasePerUpgrade(1), increaseDividend(100) {}

void UpgradeSetup::Describe(eng::FieldVisitor& v) {
    DataAsset::Describe(v);
    v.Field("className", className);
    v.Field("property", property);
    v.Field("upgradeTextOnUI", upgradeTextOnUI);
    v.Field("increasePerUpgrade", increasePerUpgrade);
    v.Field("increaseDividend", increaseDividend);
    v.Field("cost", cost);
}

// Joins the field and message into one line: a dividend of 0 gives "increaseDividend: must be
// positive, got 0".
std::string UpgradeSetup::Problem() const {
    if (auto problem = Validate()) return problem->field + ": " + problem->message;
    return {};
}

std::optional<eng::DataAsset::Problem> UpgradeSetup::Validate() const {
    // A dividend of 0 or less would write infinities into the saved levels.
    if (increaseDividend <= 0)
        return eng::DataAsset::Problem{"increaseDividend", "must be positive, got " + std::to_string(increaseDividend)};
    return std::nullopt;
}

// The reference points into the attributes object, so it must not outlive it. The operation name
// is used only in the error for an absent object.
float& UpgradeSetup::PropertyOf(IUpgradableAttributes* attributes, const char* operation) const {
    if (!attributes)
        throw std::invalid_argument(std::string("UpgradeSetup.") + operation + ": attributes is absent");
    eng::FieldVisitor fields;
    attributes->Describe(fields);
    // By exact name only: an alias is not a property name.
    const eng::FieldEntry* found = nullptr;
    // The loop runs to the end, so the last of several entries with the same name wins.
    for (const eng::FieldEntry& entry : fields.Entries())
        if (entry.Name() == property) found = &entry;
    if (!found) throw InvalidPropertyError("Invalid property: " + property);
    // Types are compared by descriptor address. The cast to float at the end relies on this check.
    if (&found->Type() != &eng::FieldTypeOf<float>()) {
        throw InvalidCastError("Property " + property + " is not a float");
    }
    // Every failure above comes before anything is written.
    const std::string problem = Problem();
    if (!problem.empty()) throw std::domain_error("UpgradeSetup " + Name() + ": " + problem);
    return *static_cast<float*>(found->Member());
}

void UpgradeSetup::Apply(IUpgradableAttributes* attributes) {
    float& value = PropertyOf(attributes, "Apply");
    // Fetched before the write, so a lookup that throws leaves the property unchanged.
    EventBus& bus = RequireEventBus();
    // Both casts come before the division, since 1 / 100 in integers would be 0.
    const float step = static_cast<float>(increasePerUpgrade) / static_cast<float>(increaseDividend);
    value = value + step;
    // Handlers that read the property during this event already see the raised value.
    bus.Raise(UpgradedEvent(attributes, this));
}

float UpgradeSetup::CurrentLevel(IUpgradableAttributes* attributes) const {
    const float value = PropertyOf(attributes, "CurrentLevel");
    // Counts units of 1 / increaseDividend, not purchases: with increasePerUpgrade 5, two
    // purchases from 0 give about 10.
    return value * static_cast<float>(increaseDividend);
}

void RegisterUpgradesClasses(eng::AppContext& app) {
    app.Classes().Register<UpgradeSetup, eng::DataAsset>("UpgradeSetup");
    app.Classes().Register<CurvedFloatVariableAsset, eng::DataAsset>("CurvedFloatVariableAsset");
    app.Classes().Register<CurvedIntVariableAsset, eng::DataAsset>("CurvedIntVariableAsset");
    EventTypes::Register<UpgradedEvent>();
}

}  // namespace toolbox

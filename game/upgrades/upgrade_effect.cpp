/*
 * Works out what one more purchase would add and writes it into a label. The setup names the
 * attribute holding the current rate, and this asset names the curve; both are found by listing
 * the object's fields and comparing names. The curve is then read at the current and the next
 * rate, and the difference is formatted. Each check comes before the label is touched.
 */
#include "game/upgrades/upgrade_effect.h"

#include "engine/assets/fields.h"
#include "engine/text/format.h"
#include "engine/ui/label.h"
#include "game/upgrades/upgradable_attributes.h"
#include "toolbox/upgrades/curved_variable.h"
#include "toolbox/upgrades/upgrade_setup.h"

namespace game {
namespace {

// The result points to an entry listed by `fields`, so the caller owns that visitor and keeps it
// alive while using the entry. Null means no field has the name.
template <class Obj>
const eng::FieldEntry* FieldNamed(Obj& object, eng::FieldVisitor& fields, const std::string& name) {
    object.Describe(fields);
    // Exact name only: aliases are for loading old data, not property names.
    for (const eng::FieldEntry& entry : fields.Entries())
        if (entry.Name() == name) return &entry;
    return nullptr;
}

}  // namespace

void UpgradeEffect::Describe(eng::FieldVisitor& v) {
    DataAsset::Describe(v);
    v.Field("IsInt", IsInt);
    v.Field("Template", Template);
    v.Field("className", className);
    v.Field("property", property);
}

void UpgradeEffect::UpdateEffectText(eng::ui::Label& text, const toolbox::UpgradeSetup& upgradeSetup,
                                     toolbox::IUpgradableAttributes& attributes,
                                     IUpgradableAttributeCurves& curves) const {
    eng::FieldVisitor attributeFields;
    const eng::FieldEntry* rateField = FieldNamed(attributes, attributeFields, upgradeSetup.Property());
    if (!rateField) throw toolbox::InvalidPropertyError("Invalid property: " + upgradeSetup.Property());
    // The member pointer carries no type, so the field type must match before the cast below may
    // read it as a float.
    if (&rateField->Type() != &eng::FieldTypeOf<float>())
        throw toolbox::InvalidCastError("Property " + upgradeSetup.Property() + " is not a float");
    const float rate = *static_cast<const float*>(rateField->Member());

    eng::FieldVisitor curveFields;
    const eng::FieldEntry* curveField = FieldNamed(curves, curveFields, property);
    if (!curveField) throw toolbox::InvalidPropertyError("Invalid property: " + property);

    // Both parts become floats before dividing, so an increase of 1 with a dividend of 10 gives
    // 0.1, not 0. From a rate of 0.3 the curve is then read at 0.3 and 0.4.
    const float step =
        static_cast<float>(upgradeSetup.IncreasePerUpgrade()) / static_cast<float>(upgradeSetup.IncreaseDividend());
    const float next = rate + step;
    if (IsInt) {
        if (&curveField->Type() != &eng::FieldTypeOf<toolbox::CurvedIntVariable>())
            throw toolbox::InvalidCastError("Curve " + property + " is not a CurvedIntVariable");
        const auto& curve = *static_cast<const toolbox::CurvedIntVariable*>(curveField->Member());
        // Subtracting in long long keeps a gain beyond the int range exact: from -2000000000 to
        // 2000000000 it is 4000000000.
        const long long gain = static_cast<long long>(curve.Evaluate(next)) - curve.Evaluate(rate);
        text.SetText(eng::text::Format(Template, gain));
    } else {
        if (&curveField->Type() != &eng::FieldTypeOf<toolbox::CurvedFloatVariable>())
            throw toolbox::InvalidCastError("Curve " + property + " is not a CurvedFloatVariable");
        const auto& curve = *static_cast<const toolbox::CurvedFloatVariable*>(curveField->Member());
        const float gain = curve.Evaluate(next) - curve.Evaluate(rate);
        text.SetText(eng::text::Format(Template, gain));
    }
}

}  // namespace game

#pragma once
// Writes the gain of the next purchase of an upgrade: the named curve of the
// curves object, read one step above the current rate minus at the rate.

#include <string>

#include "engine/assets/data_asset.h"

namespace eng::ui {
class Label;
}
namespace toolbox {
class IUpgradableAttributes;
class UpgradeSetup;
}  // namespace toolbox

namespace game {

class IUpgradableAttributeCurves;

class UpgradeEffect : public eng::DataAsset {
public:
    bool IsInt = false;
    std::string Template = "+{0:F2}";
    std::string className;  // which curves class `property` belongs to, for editing only
    std::string property;

    // Fails with "Invalid property: <name>" when the attributes lack the
    // setup's property or the curves lack `property`, and with an invalid
    // cast when the curve's kind does not match IsInt; the text is then unchanged.
    void UpdateEffectText(eng::ui::Label& text, const toolbox::UpgradeSetup& upgradeSetup,
                          toolbox::IUpgradableAttributes& attributes, IUpgradableAttributeCurves& curves) const;

    void Describe(eng::FieldVisitor& v) override;
};

}  // namespace game

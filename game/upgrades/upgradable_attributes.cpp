/*
 * Publishes the levels and the curves as named fields. Upgrade code finds them by these exact
 * strings, so changing one breaks the setups and effects that name it.
 */
#include "game/upgrades/upgradable_attributes.h"

#include "engine/assets/fields.h"

namespace game {

void UpgradableAttributes::Describe(eng::FieldVisitor& v) {
    v.Field("HoleSpeedLevel", holeSpeedLevel_);
    v.Field("HoleSizeLevel", holeSizeLevel_);
    v.Field("CollectPhaseTimeLevel", collectPhaseTimeLevel_);
}

void UpgradableAttributeCurves::Describe(eng::FieldVisitor& v) {
    v.Field("HoleSpeed", HoleSpeed);
    v.Field("HoleSize", HoleSize);
    v.Field("CollectPhaseTimeCurve", CollectPhaseTimeCurve);
}

}  // namespace game

#pragma once
// The three upgrade levels (normalised rates) and the curves that turn them
// into hole speed, hole size and collect time. Upgrade setups change the
// levels by property name; upgrade effects read the curves by field name.

#include "toolbox/upgrades/curved_variable.h"
#include "toolbox/upgrades/upgradable_attributes.h"

namespace game {

class UpgradableAttributes : public toolbox::IUpgradableAttributes {
public:
    UpgradableAttributes(float holeSpeedLevel, float holeSizeLevel, float collectPhaseTimeLevel)
        : holeSpeedLevel_(holeSpeedLevel), holeSizeLevel_(holeSizeLevel), collectPhaseTimeLevel_(collectPhaseTimeLevel) {}

    float HoleSpeedLevel() const { return holeSpeedLevel_; }
    float HoleSizeLevel() const { return holeSizeLevel_; }
    float CollectPhaseTimeLevel() const { return collectPhaseTimeLevel_; }
    void SetHoleSpeedLevel(float value) { holeSpeedLevel_ = value; }
    void SetHoleSizeLevel(float value) { holeSizeLevel_ = value; }
    void SetCollectPhaseTimeLevel(float value) { collectPhaseTimeLevel_ = value; }

    // The properties by name: "HoleSpeedLevel", "HoleSizeLevel", "CollectPhaseTimeLevel".
    void Describe(eng::FieldVisitor& v) override;

private:
    float holeSpeedLevel_;
    float holeSizeLevel_;
    float collectPhaseTimeLevel_;
};

// Marks a class whose curve fields an upgrade effect may name.
class IUpgradableAttributeCurves {
public:
    virtual ~IUpgradableAttributeCurves() = default;
    virtual void Describe(eng::FieldVisitor& v) = 0;
};

// Authored inside the configuration asset and registered as a service.
class UpgradableAttributeCurves : public IUpgradableAttributeCurves {
public:
    toolbox::CurvedFloatVariable HoleSpeed;
    toolbox::CurvedFloatVariable HoleSize;
    toolbox::CurvedFloatVariable CollectPhaseTimeCurve;

    void Describe(eng::FieldVisitor& v) override;
};

}  // namespace game

#pragma once
// A curve variable as a data asset of its own, shared by whoever names it.

#include "engine/assets/data_asset.h"
#include "engine/assets/fields.h"
#include "toolbox/upgrades/curved_variable.h"

namespace toolbox {

class CurvedFloatVariableAsset : public eng::DataAsset {
  public:
    CurvedFloatVariable Variable;
    void Describe(eng::FieldVisitor& v) override {
        DataAsset::Describe(v);
        v.Field("Variable", Variable);
    }
};

class CurvedIntVariableAsset : public eng::DataAsset {
  public:
    CurvedIntVariable Variable;
    void Describe(eng::FieldVisitor& v) override {
        DataAsset::Describe(v);
        v.Field("Variable", Variable);
    }
};

}  // namespace toolbox

#pragma once
// Puts its own object on the flash layer for a moment at each hit of the
// damageable above it. Every hit schedules its own return, so a hit during
// a flash does not lengthen it.

#include "engine/core/component.h"

namespace game {

class HitFlash : public eng::Component {
  public:
    int defaultLayer = 0;
    float flashDuration = 0.3f;

    void Describe(eng::FieldVisitor& v) override;

  private:
    void OnStarted() override;
    void Flash();
};

}  // namespace game

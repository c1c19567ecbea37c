#pragma once
// A soldier that hits its attack target directly at the attack clip's hit frame.

#include "engine/core/handle.h"
#include "game/soldiers/soldier.h"

namespace eng::render {
class ParticleEffect;
}

namespace game {

class MeleeSoldier : public Soldier {
  public:
    eng::Handle<eng::render::ParticleEffect> hitParticle;  // optional, played at each hit

    void Describe(eng::FieldVisitor& v) override;

  protected:
    void CustomOnAttackStarted() override;

  private:
    void Attack();
};

}  // namespace game

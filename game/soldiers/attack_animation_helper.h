#pragma once
// Receives the attack clips' events on the animator's object and passes the
// hit frame on to its soldier.

#include "engine/core/component.h"
#include "engine/core/handle.h"

namespace game {

class Soldier;

class AttackAnimationHelper : public eng::Component {
  public:
    eng::Handle<Soldier> soldier;

    void NotifyAttackFramePlayed();
    // The clip's end event needs a receiver; nothing happens.
    void NotifyAttackAnimationEnded() {}

  private:
    void OnCreated() override;
};

}  // namespace game

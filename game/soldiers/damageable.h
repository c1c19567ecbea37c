#pragma once
// Anything that can be hit.

#include "engine/rx/observable.h"
#include "engine/rx/subject.h"
#include "engine/rx/subscriber_list.h"

namespace game {

class IDamageable {
  public:
    virtual ~IDamageable() = default;
    virtual void TakeDamage(float amount) = 0;
    // One value per accepted hit; the subject itself may be replaced.
    virtual eng::rx::Subject<eng::rx::Unit>& OnHit() = 0;
    // Emits once when the object dies.
    virtual eng::rx::Observable<eng::rx::Unit> OnDeath() = 0;
};

}  // namespace game

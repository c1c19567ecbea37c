#pragma once
// Telling many short-lived listeners that a lifetime ended, through one entry
// in that lifetime. A lifetime (a composite) cannot forget a member, so an
// entry per listener would pile up on a long-lived owner; here ended
// listeners are pruned as new ones arrive.

#include "engine/core/disposable.h"

#include <memory>

namespace eng::rx {

class LifetimeListener {
public:
    virtual ~LifetimeListener() = default;
    virtual void OnLifetimeEnded() = 0;
    // True once the listener no longer cares; it is then dropped.
    virtual bool Expired() const = 0;
};

// Tells `listener` when `lifetime` ends (at once if it has). The lifetime's
// entry holds the listener until then or until it expires.
void ListenToLifetime(Lifetime& lifetime, std::shared_ptr<LifetimeListener> listener);

}  // namespace eng::rx

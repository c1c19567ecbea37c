#pragma once
// The player's money, a reactive whole number for the whole run.

#include "engine/rx/observable.h"
#include "engine/rx/reactive_property.h"

namespace game {

class PlayerMoney {
public:
    explicit PlayerMoney(int startMoney) : money(startMoney) {}

    // Both saturate at the int range instead of wrapping around.
    void Add(int amount);
    // No check that the money suffices: callers decide whether to spend.
    void Remove(int amount);

    int CurrentMoney() const { return money.Value(); }
    eng::rx::Observable<int> ObserveMoney() const { return money.AsObservable(); }

private:
    eng::rx::ReactiveProperty<int> money;
};

}  // namespace game

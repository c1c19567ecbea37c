#pragma once
// A loose item that the hole can swallow, and the run-wide counters of the
// items that exist and of those collected in the current level scene.

#include "engine/core/component.h"
#include "engine/rx/reactive_property.h"

namespace game {

class CollectableItem : public eng::Component {
  public:
    int ExpWorth() const { return expWorth; }
    int MoneyWorth() const { return moneyWorth; }
    float Weight() const { return weight; }
    bool IsNonThrowable() const { return isNonThrowable; }
    bool Collected() const { return collected; }
    // Counts one more collected item, whatever the value.
    void SetCollected(bool value);

    bool CollidedWithTruck() const { return collidedWithTruck_; }
    void SetCollidedWithTruck(bool value) { collidedWithTruck_ = value; }

    // Item components that exist now.
    static inline int ItemCountOnScene = 0;
    // Items collected in the current level scene; the swallower sets it to 0.
    static inline eng::rx::ReactiveProperty<int> CollectedItemCountOnScene{0};
    // Money worth of the existing items that are not non-throwable.
    static inline int AllItemsWorthOnScene = 0;

    void Describe(eng::FieldVisitor& v) override;

    // Authored.
    int expWorth = 0;
    int moneyWorth = 0;
    float weight = 0.0f;
    bool isNonThrowable = false;

  private:
    void OnCreated() override;
    void OnDestroyed() override;

    bool collected = false;
    bool collidedWithTruck_ = false;
    // What creation added to the worth sum, so destruction takes off exactly that.
    int countedWorth_ = 0;
};

}  // namespace game

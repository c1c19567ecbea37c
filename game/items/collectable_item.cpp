/*
 * Keeps the shared item counters in step as items are created, collected and destroyed.
 */
#include "game/items/collectable_item.h"

#include "engine/assets/fields.h"
#include "game/config/int_math.h"

namespace game {

void CollectableItem::Describe(eng::FieldVisitor& v) {
    Component::Describe(v);
    v.Field("expWorth", expWorth);
    v.Field("moneyWorth", moneyWorth);
    v.Field("weight", weight);
    v.Field("isNonThrowable", isNonThrowable);
}

void CollectableItem::SetCollected(bool value) {
    collected = value;
    CollectedItemCountOnScene.SetValue(SaturatingAdd(CollectedItemCountOnScene.Value(), 1));
}

void CollectableItem::OnCreated() {
    ++ItemCountOnScene;
    // An item worth 5 adds 5 here and takes 5 off when destroyed; a non-throwable one adds and
    // removes 0, yet still counts in ItemCountOnScene.
    countedWorth_ = isNonThrowable ? 0 : moneyWorth;
    AllItemsWorthOnScene = SaturatingAdd(AllItemsWorthOnScene, countedWorth_);
}

void CollectableItem::OnDestroyed() {
    --ItemCountOnScene;
    AllItemsWorthOnScene = SaturatingAdd(AllItemsWorthOnScene, -countedWorth_);
}

}  // namespace game

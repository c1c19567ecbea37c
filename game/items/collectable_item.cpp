#include "game/items/collectable_item.h"

#include <climits>

#include "engine/assets/fields.h"

namespace game {
namespace {

int SaturatingAdd(int a, int b) {
    const long long sum = static_cast<long long>(a) + b;
    if (sum > INT_MAX) return INT_MAX;
    if (sum < INT_MIN) return INT_MIN;
    return static_cast<int>(sum);
}

}  // namespace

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
    countedWorth_ = isNonThrowable ? 0 : moneyWorth;
    AllItemsWorthOnScene = SaturatingAdd(AllItemsWorthOnScene, countedWorth_);
}

void CollectableItem::OnDestroyed() {
    --ItemCountOnScene;
    AllItemsWorthOnScene = SaturatingAdd(AllItemsWorthOnScene, -countedWorth_);
}

}  // namespace game

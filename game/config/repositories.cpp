#include "game/config/repositories.h"

#include "engine/assets/fields.h"
#include "engine/assets/template.h"
#include "toolbox/identifiers/id.h"

namespace game {

void SoldierResource::Describe(eng::FieldVisitor& v) {
    v.Field("Id", Id);
    v.Field("prefab", prefab);
}

void ResourcesRepositorySetup::Describe(eng::FieldVisitor& v) {
    DataAsset::Describe(v);
    v.Field("SoldierResources", SoldierResources);
}

void ColorSetup::Describe(eng::FieldVisitor& v) {
    DataAsset::Describe(v);
    v.Field("AllySoldierColor", AllySoldierColor);
    v.Field("AllyItemsColor", AllyItemsColor);
    v.Field("EnemySoldierColor", EnemySoldierColor);
    v.Field("EnemyItemsColor", EnemyItemsColor);
}

}  // namespace game

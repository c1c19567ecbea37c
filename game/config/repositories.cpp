/*
 * Exposes the authored soldier and colour tables to the field visitor, and gives components a
 * checked way to reach the colours through the service locator.
 */
#include "game/config/repositories.h"

#include <stdexcept>

#include "engine/assets/fields.h"
#include "engine/assets/template.h"
#include "toolbox/config/service_locator.h"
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

// A missing repository and one without a setup fail alike. The result refers into the shared
// setup, and the local pointer ends here, so callers rely on the repository keeping that setup
// alive.
const ColorSetup& ColorRepository::RequireSetup(const std::string& owner) {
    auto repository = toolbox::ServiceLocator::GetService<ColorRepository>();
    if (!repository || !repository->Setup)
        throw std::runtime_error(owner + ": the ColorRepository has no ColorSetup");
    return *repository->Setup;
}

}  // namespace game

/*
 * Describes the setup asset's fields and looks setups up by kind. The repository loads them once,
 * in its constructor, and each lookup scans that list.
 */
#include "toolbox/resources/resource_setup.h"

#include "engine/assets/asset_database.h"
#include "engine/assets/fields.h"
#include "engine/ui/sprite.h"

namespace toolbox {

void ResourceSetup::Describe(eng::FieldVisitor& v) {
    DataAsset::Describe(v);
    v.Field("id", id);
    v.Field("icon", icon);
    v.Field("uIName", uIName);
}

std::optional<eng::DataAsset::Problem> ResourceSetup::Validate() const {
    if (!id) return Problem{"id", "missing: a resource setup names the kind it describes"};
    return std::nullopt;
}

ResourceSetupRepository::ResourceSetupRepository() {
    for (const auto& asset : eng::assets::LoadAllShared("ResourceSetups", typeid(ResourceSetup)))
        resourceSetups.push_back(std::dynamic_pointer_cast<ResourceSetup>(asset));
}

ResourceSetup* ResourceSetupRepository::GetById(const toolbox::Id* id) const {
    for (const auto& setup : resourceSetups) {
        // Setups without an identifier are passed over; if two share a kind, the first loaded
        // wins.
        if (setup && setup->Id() && setup->Id()->Equals(id)) return setup.get();
    }
    return nullptr;
}

}  // namespace toolbox

#pragma once
// What the UI shows for a kind of resource, and the repository that loads
// every setup once from the resources folder "ResourceSetups".

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/assets/data_asset.h"
#include "toolbox/identifiers/id.h"
#include "toolbox/singletons/singleton.h"

namespace eng::ui {
class Sprite;
}

namespace toolbox {

class ResourceSetup : public eng::DataAsset {
  public:
    toolbox::Id* Id() const { return id.get(); }
    eng::ui::Sprite* Icon() const { return icon.get(); }
    const std::string& UIName() const { return uIName; }

    void Describe(eng::FieldVisitor& v) override;
    // A setup must name its kind.
    std::optional<Problem> Validate() const override;

  private:
    std::shared_ptr<toolbox::Id> id;
    std::shared_ptr<eng::ui::Sprite> icon;
    std::string uIName;
};

class ResourceSetupRepository : public Singleton<ResourceSetupRepository> {
  public:
    // Loads every setup under "ResourceSetups", in path order.
    ResourceSetupRepository();

    // The first setup whose kind equals `id`, or null.
    ResourceSetup* GetById(const toolbox::Id* id) const;

  private:
    // Owned here too, so the setups outlive any reset of the asset cache.
    std::vector<std::shared_ptr<ResourceSetup>> resourceSetups;
};

}  // namespace toolbox

#pragma once
// Authored tables the game reads as services: the soldier template of each
// soldier kind, and the two sides' colours.

#include <memory>
#include <string>
#include <vector>

#include "engine/assets/data_asset.h"
#include "engine/core/math.h"

namespace eng {
class Template;
}
namespace toolbox {
class Id;
}

namespace game {

struct SoldierResource {
    toolbox::Id* Id = nullptr;                // the soldier kind
    const eng::Template* prefab = nullptr;    // placed for that kind
    void Describe(eng::FieldVisitor& v);
};

class ResourcesRepositorySetup : public eng::DataAsset {
public:
    std::vector<SoldierResource> SoldierResources;
    void Describe(eng::FieldVisitor& v) override;
};

class ColorSetup : public eng::DataAsset {
public:
    eng::Color AllySoldierColor = eng::Color::White();
    eng::Color AllyItemsColor = eng::Color::White();
    eng::Color EnemySoldierColor = eng::Color::White();
    eng::Color EnemyItemsColor = eng::Color::White();
    void Describe(eng::FieldVisitor& v) override;
};

class ResourcesRepository {
public:
    explicit ResourcesRepository(std::shared_ptr<ResourcesRepositorySetup> setup) : Setup(std::move(setup)) {}
    std::shared_ptr<ResourcesRepositorySetup> Setup;
};

class ColorRepository {
public:
    explicit ColorRepository(std::shared_ptr<ColorSetup> setup) : Setup(std::move(setup)) {}
    std::shared_ptr<ColorSetup> Setup;

    // The registered repository's colours; with none, fails naming `owner`
    // (the component and its object) that needs them.
    static const ColorSetup& RequireSetup(const std::string& owner);
};

}  // namespace game

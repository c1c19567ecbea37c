#pragma once
// A world with the services the hole and its items use: the bus, the phase,
// the upgrade levels and their curves, and the game's and hole's classes.
// Items are built on an inactive holder so that their authored values are
// in place when they are created, as a scene load would have them.

#include <memory>
#include <vector>

#include "engine/core/app_context.h"
#include "engine/core/scene_object.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "game/app/game_classes.h"
#include "game/config/constants.h"
#include "game/hole/hole_classes.h"
#include "game/items/collectable_item.h"
#include "game/items/item_events.h"
#include "game/phases/game_phase_manager.h"
#include "game/upgrades/upgradable_attributes.h"
#include "tests/game/support/game_world.h"
#include "tests/support/frame_fixture.h"
#include "toolbox/config/service_locator.h"
#include "toolbox/events/event_bus.h"

namespace game::test {

class ItemsWorld : public eng::test::FrameFixture {
  protected:
    void SetUp() override {
        RegisterGameClasses(eng::AppContext::Get());
        RegisterHoleClasses(eng::AppContext::Get());
        if (withBus) bus = std::make_shared<toolbox::EventBus>();
        phases = std::make_shared<GamePhaseManager>();
        attributes = std::make_shared<UpgradableAttributes>(0.0f, 0.0f, 0.0f);
        curves = std::make_shared<UpgradableAttributeCurves>();
        if (bus) toolbox::ServiceLocator::AddService<toolbox::EventBus>(bus);
        toolbox::ServiceLocator::AddService<GamePhaseManager>(phases);
        toolbox::ServiceLocator::AddService<UpgradableAttributes>(attributes);
        toolbox::ServiceLocator::AddService<UpgradableAttributeCurves>(curves);
        if (!bus) return;
        swallowedSub = bus->AsObservable<ItemSwallowedEvent>().Subscribe([this](const ItemSwallowedEvent& e) {
            swallowed.push_back(e.SwallowedItem());
            gained.push_back(e.ExperienceGained());
        });
    }
    void TearDown() override {
        if (swallowedSub) swallowedSub->Dispose();
    }

    struct ItemSpec {
        int expWorth = 1;
        int moneyWorth = 10;
        bool nonThrowable = false;
        glm::vec3 position{0.0f};
        bool body = true;
        const char* tag = Tags::Soldier;
    };
    // A box item on the attractable layer; active once built.
    CollectableItem* MakeItem(const ItemSpec& params, const char* name = "Item") {
        eng::SceneObject* item = Create(name);
        item->SetActive(false);
        item->SetTag(params.tag);
        item->SetLayer(Layers::Attractable);
        item->GetTransform().SetPosition(params.position);
        if (params.body) item->AddComponent<eng::physics::Rigidbody>();
        item->AddComponent<eng::physics::BoxCollider>()->SetSize(glm::vec3(0.5f));
        auto* collectable = item->AddComponent<CollectableItem>();
        collectable->expWorth = params.expWorth;
        collectable->moneyWorth = params.moneyWorth;
        collectable->isNonThrowable = params.nonThrowable;
        item->SetActive(true);
        return collectable;
    }
    eng::physics::PhysicsWorld& physics() { return eng::physics::PhysicsWorld::Of(world()); }

    bool withBus = true;  // a fixture without one clears it before SetUp
    std::shared_ptr<toolbox::EventBus> bus;
    std::shared_ptr<GamePhaseManager> phases;
    std::shared_ptr<UpgradableAttributes> attributes;
    std::shared_ptr<UpgradableAttributeCurves> curves;
    std::vector<CollectableItem*> swallowed;
    std::vector<int> gained;
    eng::DisposablePtr swallowedSub;
};

}  // namespace game::test

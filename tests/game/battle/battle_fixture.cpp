/*
 * Prepares the world the battle tests run in. The constructor registers the component classes,
 * publishes the services through ServiceLocator and loads the soldier templates; the helpers then
 * add ground, soldiers, collected items and buttons. Phases, bus, game and attributes are
 * registered as the fixture's own shared pointers, so a test calling phases->SetPhase drives the
 * very object that game code looks up.
 */
#include "tests/game/battle/battle_fixture.h"

#include "engine/assets/asset_database.h"
#include "engine/assets/template.h"
#include "engine/core/app_context.h"
#include "engine/input/touch.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_classes.h"
#include "engine/ui/button.h"
#include "engine/ui/label.h"
#include "engine/ui/ui_module.h"
#include "game/battle/battle_classes.h"
#include "game/battle/soldier_button.h"
#include "game/battle/territory.h"
#include "game/config/constants.h"
#include "game/items/collected_soldiers.h"
#include "game/soldiers/soldier_classes.h"
#include "game/soldiers/soldier_finder.h"
#include "toolbox/config/service_locator.h"

namespace game::test {

using toolbox::ServiceLocator;

BattleFixture::BattleFixture() {
    eng::AppContext& app = eng::AppContext::Get();
    app.SetAssetsRoot("tests/game/battle/data");
    eng::physics::RegisterPhysicsClasses(app);
    eng::ui::RegisterUiClasses(app);
    toolbox::RegisterIdentifiersClasses(app);
    RegisterSoldierClasses(app);
    RegisterBattleClasses(app);

    ServiceLocator::AddService<GamePhaseManager>(phases);
    ServiceLocator::AddService<toolbox::EventBus>(bus);
    ServiceLocator::AddService<toolbox::Game>(game);
    ServiceLocator::AddService<UpgradableAttributes>(attributes);
    ServiceLocator::AddService<UpgradeResetter>(std::make_shared<UpgradeResetter>());
    ServiceLocator::AddService<PlayerMoney>(std::make_shared<PlayerMoney>(0));
    ServiceLocator::AddService<ResourcesRepository>(std::make_shared<ResourcesRepository>(resources));
    // A kind's id and its template share one name, so a single string loads both.
    for (const char* kind : {"Knight", "Archer"})
        resources->SoldierResources.push_back({Kind(kind), eng::assets::LoadTemplate(kind)});

    setup->MaxHealth = 10.0f;
    setup->AttackCooldown = 1.0f;
    setup->AttackRadius = 1.0f;

    // Screen y becomes world z: the point (3, 7) gives a ray from (3, 50, 7) straight down, which
    // meets Ground's top at y = 0.
    world().GetModule<eng::input::Touch>().SetRayProvider([](glm::vec2 p) {
        return eng::render::Ray{glm::vec3(p.x, 50.0f, p.y), glm::vec3(0.0f, -1.0f, 0.0f)};
    });
}

// Tests compare the returned pointers directly, so loading one name twice has to yield the same Id
// object.
toolbox::Id* BattleFixture::Kind(const std::string& name) {
    return eng::assets::Load<toolbox::Id>(name);
}

eng::SceneObject* BattleFixture::Ground(float x, float z, int territory) {
    eng::SceneObject* ground = Create("Ground");
    ground->SetActive(false);
    ground->SetLayer(Layers::Ground);
    ground->GetTransform().SetPosition({x, -0.5f, z});
    // With the centre at y = -0.5 and a height of 1, the top face lies at y = 0.
    ground->AddComponent<eng::physics::BoxCollider>()->SetSize(glm::vec3(10.0f, 1.0f, 10.0f));
    if (territory != 0) ground->AddComponent<Territory>()->isEnemy = territory == 1;
    ground->SetActive(true);
    return ground;
}

// The object stays inactive until its fields and its finder child are in place, so nothing starts
// half built. All soldiers borrow the one setup the fixture owns.
Soldier* BattleFixture::MakeSoldier(const std::string& kind, bool enemy, glm::vec3 at, bool active) {
    eng::SceneObject* object = Create(kind);
    object->SetActive(false);
    object->GetTransform().SetPosition(at);
    auto* soldier = object->AddComponent<Soldier>();
    soldier->Setup = setup.get();
    soldier->id = Kind(kind);
    soldier->isEnemy = enemy;
    eng::SceneObject* finder = Create("Finder", object);
    finder->SetTag(Tags::SoldierFinder);
    finder->AddComponent<SoldierFinder>()->soldier = soldier;
    object->SetActive(active);
    return soldier;
}

void BattleFixture::Collect(const std::string& kind, int depth) {
    eng::SceneObject* item = Create("Item", &CollectedSoldiers::Instance(&world())->Object());
    item->SetActive(false);
    eng::SceneObject* holder = item;
    // Depth 2 gives Item > Part > Part with the soldier on the last one; the parts are inactive
    // only through the item.
    for (int i = 0; i < depth; ++i) holder = Create("Part", holder);
    auto* soldier = holder->AddComponent<Soldier>();
    soldier->Setup = setup.get();
    soldier->id = Kind(kind);
}

ButtonParts BattleFixture::MakeButton(const std::string& kind) {
    eng::SceneObject* object = Create("Button" + kind);
    auto* ui = object->AddComponent<eng::ui::Button>();
    ui->interactable = false;
    eng::SceneObject* label = Create("Count", object);
    label->SetActive(false);
    auto* text = label->AddComponent<eng::ui::Label>();
    auto* button = object->AddComponent<SoldierButton>();
    // These fields are filled after the object is already active, so call this before the Step
    // that starts the button.
    button->id = Kind(kind);
    button->button = ui;
    button->soldierCountText = text;
    return {button, ui, text};
}

}  // namespace game::test

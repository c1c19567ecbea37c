/*
 * Builds the ground, services and soldiers that the soldier tests fight with. SetUp registers the
 * component classes, adds the phase, money and colour services, lays the ground and places the
 * arena. Spawn then puts each soldier together as one tree, and the soldier starts on the next
 * step. The arena answers opponent questions by searching the world afresh each time, so deaths
 * and new soldiers count at once.
 */
#include "tests/game/soldiers/battlefield.h"

#include <limits>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/anim/animator.h"
#include "engine/anim/animator_controller.h"
#include "engine/assets/asset_database.h"
#include "engine/assets/template.h"
#include "engine/core/app_context.h"
#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_classes.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/render_classes.h"
#include "engine/render/renderer.h"
#include "engine/tween/tween_player.h"
#include "game/attack/attack_classes.h"
#include "game/attack/melee_soldier.h"
#include "game/attack/projectile_shooter.h"
#include "game/config/constants.h"
#include "game/soldiers/attack_animation_helper.h"
#include "game/soldiers/color_applier.h"
#include "game/soldiers/hit_flash.h"
#include "game/soldiers/soldier_finder.h"
#include "toolbox/config/service_locator.h"
#include "toolbox/identifiers/id.h"

namespace game::test {

// Owner 1 is the enemy and 2 the player. Any other id gets false, even with living soldiers about.
bool StandInArena::DoesOpponentHaveAliveSoldier(std::uint32_t ownerId) {
    for (Soldier* s : GetWorld().FindAll<Soldier>())
        if (!s->IsDead() && s->OwnerId() != ownerId && (ownerId == 1 || ownerId == 2)) return true;
    return false;
}

// Scans all living soldiers of other owners and gives null when there are none. On a tie the first
// one found stays, because only a strictly smaller distance replaces it.
Soldier* StandInArena::GetClosestOpponent(Soldier& soldier) {
    Soldier* best = nullptr;
    float bestDistance = std::numeric_limits<float>::infinity();
    const glm::vec3 from = soldier.GetTransform().Position();
    for (Soldier* s : GetWorld().FindAll<Soldier>()) {
        if (s->IsDead() || s->OwnerId() == soldier.OwnerId()) continue;
        const glm::vec3 d = s->GetTransform().Position() - from;
        // Squared distance is enough for comparing and saves the root: an offset of (3, 0, 4)
        // gives 25.
        const float distance = (d.x * d.x + d.y * d.y) + d.z * d.z;
        if (distance < bestDistance) {
            bestDistance = distance;
            best = s;
        }
    }
    return best;
}

// Order matters: classes come before the components made from them, and services before the
// objects that look them up. The phase is set last, so every test begins in Drawing.
void Battlefield::SetUp() {
    eng::AppContext& app = eng::AppContext::Get();
    eng::physics::RegisterPhysicsClasses(app);
    eng::anim::RegisterAnimClasses(app);
    eng::render::RegisterRenderClasses(app);
    eng::tween::RegisterTweenClasses(app);
    toolbox::RegisterIdentifiersClasses(app);
    RegisterAttackClasses(app);
    app.Classes().RegisterComponent<StandInArena>("StandInArena");

    phases = std::make_shared<GamePhaseManager>();
    money = std::make_shared<PlayerMoney>(0);
    auto colors = eng::assets::CreateBlank<ColorSetup>("Colors");
    colors->AllySoldierColor = kAllySoldier;
    colors->AllyItemsColor = kAllyItems;
    colors->EnemySoldierColor = kEnemySoldier;
    colors->EnemyItemsColor = kEnemyItems;
    toolbox::ServiceLocator::AddService<GamePhaseManager>(phases);
    toolbox::ServiceLocator::AddService<PlayerMoney>(money);
    toolbox::ServiceLocator::AddService<ColorRepository>(std::make_shared<ColorRepository>(colors));

    ground = Create("Ground");
    ground->SetTag(Tags::Territory);
    ground->SetLayer(Layers::Ground);
    // The plate is 1 thick and centred at -0.5, so its top lies at y = 0, where soldiers are
    // placed by default.
    ground->GetTransform().SetPosition({0.0f, -0.5f, 0.0f});
    ground->AddComponent<eng::physics::BoxCollider>()->SetSize({60.0f, 1.0f, 60.0f});
    Create("Arena")->AddComponent<StandInArena>();
    phases->SetPhase(Phase::Drawing);
}

void Battlefield::StartBattle() {
    SetPhase(Phase::Attack);
    Step();
}

// Everything between BeginBuild and Finish belongs to one tree, so references can be filled in
// before any component runs. The soldier returned has not started yet: step once before relying on
// its health or phase behaviour.
Soldier* Battlefield::Spawn(const SoldierSpec& params) {
    auto setup = eng::assets::CreateBlank<SoldierSetup>("Setup");
    setup->MaxHealth = params.maxHealth;
    setup->Damage = params.damage;
    setup->AttackCooldown = params.attackCooldown;
    setup->MoveSpeed = params.moveSpeed;
    setup->AttackRadius = params.attackRadius;
    setup->MoveUntilDistance = params.moveUntilDistance;
    setup->MoneyWorth = params.moneyWorth;
    // The soldier gets a bare pointer to its setup, so the fixture keeps the owner for the length
    // of the test.
    setups.push_back(setup);

    eng::TreeBuilder build = world().BeginBuild(&scene());
    eng::SceneObject* root = build.CreateObject(params.name ? params.name : (params.enemy ? "Enemy" : "Ally"));
    root->SetTag(Tags::Soldier);
    root->GetTransform().SetPosition(params.position);
    auto* body = build.AddComponent<eng::physics::Rigidbody>(*root);
    // Contacts must not tip the soldier over; only code turns it.
    body->SetFreezeRotation(true, true, true);
    auto* capsule = build.AddComponent<eng::physics::CapsuleCollider>(*root);
    capsule->SetRadius(0.3f);
    capsule->SetHeight(1.8f);
    // Half of 1.8 is 0.9, so the capsule's foot is level with the root and rests on the ground at
    // y = 0.
    capsule->SetCenter({0.0f, 0.9f, 0.0f});

    Soldier* soldier = nullptr;
    switch (params.kind) {
        case Kind::Plain:
            soldier = build.AddComponent<Soldier>(*root);
            break;
        case Kind::Probe:
            // Tests that lock movement cast the result to LockProbe, which is valid for this kind
            // alone.
            soldier = build.AddComponent<LockProbe>(*root);
            break;
        case Kind::Melee:
            soldier = build.AddComponent<MeleeSoldier>(*root);
            break;
        case Kind::Shooter: {
            auto* shooter = build.AddComponent<ProjectileShooter>(*root);
            shooter->projectilePrefab = params.projectile;
            shooter->useThrowParameter = params.useThrowParameter;
            eng::SceneObject* muzzle = build.CreateObject("Muzzle", root);
            // Shots leave from a child 1 above the root, so the muzzle moves and turns with the
            // soldier.
            muzzle->GetTransform().SetLocalPosition({0.0f, 1.0f, 0.0f});
            shooter->shootTransform = muzzle;
            soldier = shooter;
            break;
        }
    }
    soldier->Setup = setup.get();
    soldier->isEnemy = params.enemy;
    soldier->_rigidbody = body;
    auto* colors = build.AddComponent<ColorApplier>(*root);
    colors->soldierRenderer = build.AddComponent<eng::render::Renderer>(*root);

    eng::SceneObject* finder = build.CreateObject("Finder", root);
    finder->SetTag(Tags::SoldierFinder);
    finder->SetLayer(Layers::SoldierFinder);
    auto* finderCollider = build.AddComponent<eng::physics::SphereCollider>(*finder);
    finderCollider->SetIsTrigger(true);
    // Wider than the body's 0.3, so the trigger reaches past the capsule around it.
    finderCollider->SetRadius(0.4f);
    finderCollider->SetCenter({0.0f, 0.9f, 0.0f});
    build.AddComponent<SoldierFinder>(*finder)->soldier = soldier;

    eng::SceneObject* range = build.CreateObject("AttackRange", root);
    auto* attack = build.AddComponent<eng::physics::SphereCollider>(*range);
    attack->SetIsTrigger(true);
    // A placeholder size on a disabled collider. The attack phase enables it and sets the radius
    // from the setup's AttackRadius.
    attack->SetRadius(0.1f);
    attack->SetCenter({0.0f, 0.9f, 0.0f});
    attack->SetEnabled(false);
    soldier->attackCollider = attack;

    eng::SceneObject* draw = build.CreateObject("Draw", root);
    auto* drawCollider = build.AddComponent<eng::physics::SphereCollider>(*draw);
    drawCollider->SetIsTrigger(true);
    // Enabled from the start, unlike the attack range; the attack phase turns it off.
    drawCollider->SetRadius(0.5f);
    soldier->drawCollider = drawCollider;

    eng::SceneObject* aim = build.CreateObject("Aim", root);
    aim->GetTransform().SetLocalPosition({0.0f, 1.0f, 0.0f});
    soldier->targetedTransform = aim;
    soldier->shadowCaster = build.CreateObject("Shadow", root);

    // ParameterLog finds the animator by this name, so the suffix must be the same in both places.
    eng::SceneObject* model = build.CreateObject(root->Name() + " model", root);
    if (params.withAnimator) {
        auto* animator = build.AddComponent<eng::anim::Animator>(*model);
        auto controller = eng::anim::LoadAnimatorController("Soldier");
        // A fatal assertion cannot be used in a function that returns a value, so the failure is
        // recorded and the animator left without a controller.
        EXPECT_TRUE(controller.Ok());
        if (controller.Ok()) animator->SetController(controller.Value());
        soldier->Animator = animator;
        build.AddComponent<AttackAnimationHelper>(*model);
    }
    auto* flash = build.AddComponent<HitFlash>(*model);
    // A value the tests can recognise when the flash gives the layer back.
    flash->defaultLayer = 3;
    // The model's renderer counts as an item and the root's as the soldier, so a swap of the two
    // colours would show.
    colors->itemRenderers.emplace_back(build.AddComponent<eng::render::Renderer>(*model));
    if (params.withMoneyPopup) soldier->MoneyFloatingText = eng::assets::LoadTemplate("SoldierMoneyText");
    build.Finish();
    return soldier;
}

// Only for soldiers spawned with withAnimator; the others have no animator to refer to.
eng::anim::Animator& Battlefield::AnimatorOf(Soldier& soldier) {
    return *soldier.Animator.Get();
}

// Matches by object name and not by soldier, so two soldiers with the same name share one log.
// Give them names when their logs must be told apart.
std::vector<std::string> Battlefield::ParameterLog(Soldier& soldier) {
    std::vector<std::string> out;
    const std::string model = soldier.Object().Name() + " model";
    for (const auto& change : world().GetModule<eng::anim::AnimationSystem>().ParameterChanges())
        if (change.object == model) out.push_back(change.parameter + "=" + change.value);
    return out;
}

float Battlefield::Health(const Soldier& soldier) {
    const auto* health = soldier.CurrentHealth();
    // Before health exists the answer is NaN, which equals nothing, so an equality check fails
    // instead of passing by chance.
    return health ? health->Value() : std::numeric_limits<float>::quiet_NaN();
}

}  // namespace game::test

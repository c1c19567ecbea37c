/*
 * Attacks from a distance: one callback given to the attack loop triggers the animation, the other
 * aims, spawns a projectile and subscribes to its trigger contacts. Aiming takes its settings from
 * a hidden, inactive copy of the prefab, because they are needed before the real shot exists. The
 * contact handler then works without the shooter: it holds handles to the shot and a pointer to
 * the damage setup. It either damages one opponent or hits everyone on the other side within a
 * radius, and then schedules the shot's destruction.
 */
#include "game/attack/projectile_shooter.h"

#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/anim/animator.h"
#include "engine/assets/fields.h"
#include "engine/assets/template.h"
#include "engine/core/math.h"
#include "engine/core/scene_object.h"  // before fields.h, whose handle code needs it
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/effects.h"
#include "game/attack/projectile.h"
#include "game/attack/projectile_helper.h"
#include "game/config/constants.h"
#include "game/soldiers/soldier_finder.h"
#include "game/soldiers/soldier_layers.h"
#include "game/soldiers/soldier_setup.h"

namespace game {
namespace {

// (v normalised, or zero when its length is 1e-5 or less); the length is
// summed as (x² + y²) + z².
glm::vec3 DirectionOrZero(glm::vec3 v) {
    const float length = std::sqrt((v.x * v.x + v.y * v.y) + v.z * v.z);
    return length > 1e-5f ? v / length : glm::vec3(0.0f);
}

// The effect is instantiated as an object of its own at the impact point instead of under the
// projectile. A projectile without a hit particle is fine and shows nothing.
void PlayHitParticle(Projectile& projectile, glm::vec3 at) {
    if (!projectile.HitParticle) return;
    eng::World& world = projectile.GetWorld();
    eng::SceneObject* copy = eng::Instantiate(world, *projectile.HitParticle, at, eng::kIdentityRotation);
    if (!copy) return;
    if (auto* effect = copy->GetComponentInChildren<eng::render::ParticleEffect>()) effect->Play();
}

// Damages and pushes every opponent of the projectile's side within its
// radius of `impact`; the list is complete before anything is applied.
void AreaDamage(Projectile& projectile, glm::vec3 impact, float damage) {
    PlayHitParticle(projectile, impact);
    auto& physics = eng::physics::PhysicsWorld::Of(projectile.GetWorld());
    std::vector<eng::Handle<Soldier>> hit;
    // The query covers the finder layers, so a soldier is reached through the SoldierFinder above
    // the collider; colliders without one are skipped.
    for (eng::physics::Collider* collider :
         physics.OverlapSphere(impact, projectile.Radius, Layers::SoldierFinderMask | (1 << kEnemySoldierFinderLayer))) {
        auto* finder = collider->Object().GetComponentInParent<SoldierFinder>();
        Soldier* soldier = finder ? finder->GetSoldier() : nullptr;
        if (soldier && soldier->OwnerId() != projectile.OwnerId) hit.emplace_back(soldier);
    }
    const float force = projectile.Force;
    for (const eng::Handle<Soldier>& ref : hit) {
        // Looked up again for each entry, since damage dealt earlier in this loop may have removed
        // a soldier that was listed.
        Soldier* soldier = ref.Get();
        if (!soldier) continue;
        // Normalised with its height and flattened afterwards, so a soldier above or below the
        // impact is pushed less sideways: an offset of (3, 4, 0) gives (0.6, 0.8, 0), and a Force
        // of 10 then pushes with (6, 0, 0). A soldier exactly at the impact gets no push, only
        // damage.
        const glm::vec3 dir = DirectionOrZero(soldier->GetTransform().Position() - impact);
        if (auto* body = soldier->Object().GetComponent<eng::physics::Rigidbody>())
            body->AddForce(glm::vec3(dir.x * force, 0.0f, dir.z * force), eng::physics::ForceMode::Impulse);
        soldier->TakeDamage(damage);
    }
}

}  // namespace

void ProjectileShooter::Describe(eng::FieldVisitor& v) {
    Soldier::Describe(v);
    v.Field("projectilePrefab", projectilePrefab);
    v.Field("shootTransform", shootTransform);
    v.Field("useThrowParameter", useThrowParameter);
}

void ProjectileShooter::CustomOnAttackStarted() {
    Attack();
    Soldier::CustomOnAttackStarted();
}

void ProjectileShooter::Attack() {
    RunAttackLoop(
        [this] {
            if (eng::anim::Animator* animator = GetAnimator())
                animator->SetTrigger(useThrowParameter ? "throw" : "attack");
        },
        [this] {
            // Aimed at the moment of launch, so the shot goes to where the target is now. If the
            // target is gone the speed is 0, and a shot is still spawned but with no launch
            // velocity.
            const auto [direction, speed] = ComputeShooting();
            Projectile* projectile = SpawnProjectile(direction, speed);
            if (projectile) ObserveProjectileTrigger(*projectile, projectile->GetTransform());
        });
}

// Both aiming and spawning start from this point; using different points would make the computed
// path miss.
glm::vec3 ProjectileShooter::LaunchPoint() {
    eng::SceneObject* point = shootTransform.Get();
    return (point ? point->GetTransform() : GetTransform()).Position();
}

// Builds the settings copy on the first call and returns the kept one afterwards. The handle turns
// empty if the copy is destroyed, and the next call then builds a new one.
const Projectile* ProjectileShooter::PrefabSettings() {
    if (Projectile* kept = prefabSettings_.Get()) return kept;
    if (!projectilePrefab)
        throw std::logic_error("ProjectileShooter on '" + Object().Name() + "': projectilePrefab is not set");
    // Under an inactive holder the copy is built and its fields loaded, but it
    // is never created: no body, no collider, no hooks.
    eng::SceneObject* holder = GetWorld().CreateObject(projectilePrefab->Name() + " settings", &Object());
    // Has to come before Instantiate, or the copy would come alive as a real projectile.
    holder->SetActive(false);
    eng::SceneObject* copy =
        eng::Instantiate(GetWorld(), *projectilePrefab, LaunchPoint(), eng::kIdentityRotation, holder);
    Projectile* settings = copy ? copy->GetComponent<Projectile>() : nullptr;
    if (!settings)
        throw std::runtime_error("ProjectileShooter on '" + Object().Name() + "': template '" +
                                 projectilePrefab->Name() + "' has no Projectile on its root");
    prefabSettings_ = settings;
    return settings;
}

std::pair<glm::vec3, float> ProjectileShooter::ComputeShooting() {
    Soldier* target = AttackTarget.Value().Get();
    if (!target) return {glm::vec3(0.0f), 0.0f};
    eng::SceneObject* aimPoint = target->TargetedTransform();
    const glm::vec3 aim = (aimPoint ? aimPoint->GetTransform() : target->GetTransform()).Position();
    const glm::vec3 start = LaunchPoint();
    const Projectile& settings = *PrefabSettings();
    // Straight shots use the prefab's own speed; parabolic ones ignore it and derive theirs from
    // the distance.
    if (!settings.UseParabolicShooting) return {DirectionOrZero(aim - start), settings.ProjectileSpeed};

    const float g = eng::physics::PhysicsWorld::Of(GetWorld()).Gravity().y;
    const glm::vec3 d = aim - start;
    // The full distance, height included, is taken as if it were a flat range. For a level target
    // 20 away under gravity -10 this gives 14.14, just enough to arrive at about 45 degrees.
    const float range = std::sqrt((d.x * d.x + d.y * d.y) + d.z * d.z);
    float timeToLand = 0.0f;
    float speed = ProjectileHelper::ComputeSpeedToReachMaxFlatRange(range, g, timeToLand);
    // An aim point on the launch point has no finite speed; such a shot just drops.
    if (!std::isfinite(speed)) speed = 0.0f;
    glm::vec3 direction1(0.0f);
    glm::vec3 direction2(0.0f);
    // The result is not needed: for an aim point out of reach both directions already hold the
    // best try. They differ clearly for lower targets: 3 across and 4 down under gravity -10 gives
    // a speed of 7.07 and angles of about 76 and -40 degrees, between which UseDirection1 chooses.
    ProjectileHelper::ComputeDirectionToHitTargetWithSpeed(start, aim, g, speed, direction1, direction2);
    return {settings.UseDirection1 ? direction1 : direction2, speed};
}

Projectile* ProjectileShooter::SpawnProjectile(glm::vec3 direction, float speed) {
    if (!projectilePrefab)
        throw std::logic_error("ProjectileShooter on '" + Object().Name() + "': projectilePrefab is not set");
    eng::SceneObject* copy = eng::Instantiate(GetWorld(), *projectilePrefab, LaunchPoint(),
                                              eng::LookRotation(direction, eng::kUp));
    if (!copy) return nullptr;
    Projectile* projectile = copy->GetComponent<Projectile>();
    if (!projectile) {
        // The copy is already in the world, so it is removed before the exception leaves.
        GetWorld().Destroy(copy);
        throw std::runtime_error("ProjectileShooter on '" + Object().Name() + "': template '" +
                                 projectilePrefab->Name() + "' has no Projectile on its root");
    }
    // The copy was rotated to face the launch direction, so its forward axis carries the aim; a
    // prefab without a rigidbody gets no velocity.
    if (auto* body = projectile->Rigidbody.Get()) body->SetVelocity(copy->GetTransform().Forward() * speed);
    // Must be set before the projectile starts, since its colouring reads the side then, and the
    // contact handler compares against it to tell friend from foe.
    projectile->OwnerId = OwnerId();
    return projectile;
}

void ProjectileShooter::ObserveProjectileTrigger(Projectile& projectile,
                                                 eng::Transform& projectileTransform) {
    eng::physics::Collider* collider = projectile.Collider.Get();
    // Without a collider no hit can be reported, and the shot ends with its lifetime.
    if (!collider) return;
    // The damage is read at each hit from the kind's setup, which outlives the
    // shooter, so a shot still lands after its shooter is gone.
    const SoldierSetup* setup = &RequireSetup();
    // The handler captures handles, not the references passed in, so a contact arriving after the
    // shot is gone finds them empty and returns.
    eng::Handle<Projectile> self(&projectile);
    eng::Handle<eng::SceneObject> moved(&projectileTransform.Object());
    auto entered = collider->TriggerEntered().Connect([self, moved, setup](eng::physics::Collider& other) {
        Projectile* p = self.Get();
        eng::SceneObject* shot = moved.Get();
        if (!p || !shot) return;
        eng::SceneObject& touched = other.Object();
        Soldier* soldier =
            touched.CompareTag(Tags::Soldier) ? touched.GetComponentInParent<Soldier>() : nullptr;
        const bool opponent = soldier && soldier->OwnerId() != p->OwnerId;
        const glm::vec3 at = shot->GetTransform().Position();
        eng::World& world = p->GetWorld();
        if (!p->ApplyAreaDamage) {
            // A single-target shot ignores its own side and the scenery and keeps flying until it
            // touches an opponent.
            if (!opponent) return;
            soldier->TakeDamage(setup->Damage);
            PlayHitParticle(*p, at);
        } else {
            // An area shot also goes off on the ground tagged as territory, so a near miss can
            // still hurt. Its own side's soldiers do not set it off.
            if (!opponent && !touched.CompareTag(Tags::Territory)) return;
            AreaDamage(*p, at, setup->Damage);
        }
        world.Destroy(&p->Object(), static_cast<double>(p->DestroyAfterHitDelay));
    });
    // Tied to the projectile's lifetime and not the shooter's, so the subscription lasts as long
    // as the shot does.
    projectile.GetLifetime().Add(entered);
}

}  // namespace game

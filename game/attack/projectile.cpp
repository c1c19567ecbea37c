/*
 * Keeps a launched shot pointing along its flight and limits its life, while hits are handled by
 * the shooter that spawned it. The loaded fields are the shot's settings, which the shooter also
 * reads. OwnerId must be set before the start hook runs, because side colouring reads it there.
 */
#include "game/attack/projectile.h"

#include "engine/assets/fields.h"
#include "engine/core/math.h"
#include "engine/core/scene_object.h"  // before fields.h, whose handle code needs it
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/renderer.h"
#include "game/config/constants.h"
#include "game/config/repositories.h"

namespace game {

void Projectile::Describe(eng::FieldVisitor& v) {
    Component::Describe(v);
    v.Field("Collider", Collider);
    v.Field("Rigidbody", Rigidbody);
    v.Field("HitParticle", HitParticle);
    v.Field("DestroyAfterHitDelay", DestroyAfterHitDelay);
    v.Field("MaxLifeTime", MaxLifeTime);
    v.Field("UseParabolicShooting", UseParabolicShooting);
    v.Field("ProjectileSpeed", ProjectileSpeed);
    v.Field("UseDirection1", UseDirection1);
    v.Field("ApplyAreaDamage", ApplyAreaDamage);
    v.Field("Radius", Radius);
    v.Field("Force", Force);
    v.Field("changeColor", changeColor);
    v.Field("renderer", renderer);
}

void Projectile::OnStarted() {
    if (changeColor) {
        const ColorSetup& colors = ColorRepository::RequireSetup("Projectile on '" + Object().Name() + "'");
        if (auto* r = renderer.Get())
            r->SetColor(ColorProperty,
                        OwnerId == OwnerIds::PlayerId ? colors.AllyItemsColor : colors.EnemyItemsColor);
    }
    // Scheduled at the start, so a shot that hits nothing still goes away.
    GetWorld().Destroy(&Object(), static_cast<double>(MaxLifeTime));
}

void Projectile::OnFrame(float) {
    // Without a rigidbody there is no velocity to follow, and the launch rotation stays.
    if (auto* body = Rigidbody.Get())
        GetTransform().SetRotation(eng::LookRotation(body->Velocity(), eng::kUp));
}

}  // namespace game

/*
 * Attacks by handing two callbacks to the attack loop: one picks an attack index at random and
 * triggers the animation, the other plays the optional particle and damages the current target
 * directly, with no projectile between.
 */
#include "game/attack/melee_soldier.h"

#include "engine/anim/animator.h"
#include "engine/assets/fields.h"
#include "engine/core/scene_object.h"  // before fields.h, whose handle code needs it
#include "engine/random/random.h"
#include "engine/render/effects.h"
#include "game/soldiers/soldier_setup.h"

namespace game {

void MeleeSoldier::Describe(eng::FieldVisitor& v) {
    Soldier::Describe(v);
    v.Field("hitParticle", hitParticle);
}

void MeleeSoldier::CustomOnAttackStarted() {
    Attack();
    Soldier::CustomOnAttackStarted();
}

void MeleeSoldier::Attack() {
    RunAttackLoop(
        [this] {
            if (eng::anim::Animator* animator = GetAnimator()) {
                animator->SetInteger("attackIndex", eng::SharedRandom().Range(0, 2));
                animator->SetTrigger("attack");
            }
        },
        [this] {
            // Target and particle are looked up at the hit, not when the swing began, so a target
            // gone by then takes no damage.
            if (auto* particle = hitParticle.Get()) particle->Play();
            if (Soldier* target = AttackTarget.Value().Get()) target->TakeDamage(RequireSetup().Damage);
        });
}

}  // namespace game

/*
 * Enters the melee and shooting soldiers and the projectile into the app's class registry under
 * fixed string names; the soldier classes go in first, since two of these registrations name
 * Soldier as their base.
 */
#include "game/attack/attack_classes.h"

#include "engine/core/app_context.h"
#include "engine/core/class_registry.h"
#include "game/attack/melee_soldier.h"
#include "game/attack/projectile.h"
#include "game/attack/projectile_shooter.h"
#include "game/soldiers/soldier_classes.h"

namespace game {

void RegisterAttackClasses(eng::AppContext& app) {
    RegisterSoldierClasses(app);
    eng::ClassRegistry& classes = app.Classes();
    classes.RegisterComponent<MeleeSoldier, Soldier>("MeleeSoldier");
    classes.RegisterComponent<ProjectileShooter, Soldier>("ProjectileShooter");
    classes.RegisterComponent<Projectile>("Projectile");
}

}  // namespace game

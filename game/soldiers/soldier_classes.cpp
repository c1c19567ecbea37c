/*
 * Makes the soldier types known to the engine by string name. The setup goes in as a data asset
 * and the others as components, and two methods of the attack helper become calls that can be
 * looked up by name.
 */
#include "game/soldiers/soldier_classes.h"

#include "engine/core/app_context.h"
#include "engine/core/bound_calls.h"
#include "engine/core/class_registry.h"
#include "game/soldiers/attack_animation_helper.h"
#include "game/soldiers/color_applier.h"
#include "game/soldiers/hit_flash.h"
#include "game/soldiers/soldier.h"
#include "game/soldiers/soldier_finder.h"
#include "game/soldiers/soldier_setup.h"

namespace game {

void RegisterSoldierClasses(eng::AppContext& app) {
    eng::ClassRegistry& classes = app.Classes();
    classes.Register<SoldierSetup, eng::DataAsset>("SoldierSetup");
    classes.RegisterComponent<Soldier>("Soldier");
    classes.RegisterComponent<SoldierFinder>("SoldierFinder");
    classes.RegisterComponent<AttackAnimationHelper>("AttackAnimationHelper");
    classes.RegisterComponent<HitFlash>("HitFlash");
    classes.RegisterComponent<ColorApplier>("ColorApplier");

    // These strings are the link to the attack clips' events, so renaming a C++ method must leave
    // its string as the clips spell it.
    eng::BoundCallRegistry& calls = app.BoundCalls();
    calls.Register<AttackAnimationHelper>("NotifyAttackFramePlayed",
                                          &AttackAnimationHelper::NotifyAttackFramePlayed);
    calls.Register<AttackAnimationHelper>("NotifyAttackAnimationEnded",
                                          &AttackAnimationHelper::NotifyAttackAnimationEnded);
}

}  // namespace game

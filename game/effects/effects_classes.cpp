/*
 * Registers the effect components with the app's class registry under their own names.
 */
#include "game/effects/effects_classes.h"

#include "engine/core/app_context.h"
#include "game/effects/shadow_caster.h"
#include "game/effects/sleep_rigidbody.h"
#include "game/effects/tutorial_finger.h"

namespace game {

void RegisterEffectsClasses(eng::AppContext& app) {
    eng::ClassRegistry& classes = app.Classes();
    classes.RegisterComponent<ShadowCaster>("ShadowCaster");
    // SleepRigidbody throws at creation when its object has no Rigidbody, hence the extra name.
    classes.RegisterComponent<SleepRigidbody>("SleepRigidbody", {"Rigidbody"});
    classes.RegisterComponent<TutorialFinger>("TutorialFinger");
}

}  // namespace game

/*
 * Enters each component class of the level's screens in the application's class registry under a
 * string name. The names are spelled by hand rather than derived from the types, so renaming a
 * class leaves the name it is registered under unchanged.
 */
#include "game/screens/screen_flow_classes.h"

#include "engine/core/app_context.h"
#include "game/screens/camera_button.h"
#include "game/screens/drawing_screens.h"
#include "game/screens/result_buttons.h"
#include "game/screens/transition_view.h"

namespace game {

void RegisterScreenFlowClasses(eng::AppContext& app) {
    eng::ClassRegistry& classes = app.Classes();
    classes.RegisterComponent<TransitionView>("TransitionView", {"View"});
    classes.RegisterComponent<SoldiersViewManager>("SoldiersViewManager");
    classes.RegisterComponent<StartAttackButton>("StartAttackButton");
    classes.RegisterComponent<StartBattleButton>("StartBattleButton");
    classes.RegisterComponent<NextLevelButton>("NextLevelButton");
    classes.RegisterComponent<RetryButton>("RetryButton");
    classes.RegisterComponent<CameraButton>("CameraButton");
}

}  // namespace game

/*
 * Fills the context's class registry so that data can name classes by string. It calls the
 * engine's registration functions, then the toolbox's, then registers the game's own assets,
 * components and events, and last calls the functions of the game's other areas. Nothing is
 * created here and no result is returned.
 */
#include "game/app/game_classes.h"

#include "engine/anim/animator.h"
#include "engine/core/app_context.h"
#include "engine/physics/physics_classes.h"
#include "engine/render/render_classes.h"
#include "engine/tween/tween_player.h"
#include "engine/ui/ui_module.h"
#include "game/attack/attack_classes.h"
#include "game/battle/battle_classes.h"
#include "game/camera/scene_camera_manager.h"
#include "game/config/app_config.h"
#include "game/config/repositories.h"
#include "game/config/save_store.h"
#include "game/displays/displays_classes.h"
#include "game/effects/effects_classes.h"
#include "game/hole/hole_classes.h"
#include "game/phases/phase_managers.h"
#include "game/screens/main_menu_view.h"
#include "game/screens/screen_flow_classes.h"
#include "game/soldiers/soldier_classes.h"
#include "game/upgrades/money_debug.h"
#include "game/upgrades/upgradable_attributes.h"
#include "game/upgrades/upgrade_button.h"
#include "game/upgrades/upgrade_effect.h"
#include "game/upgrades/upgrade_events.h"
#include "toolbox/commands/command_runner.h"
#include "toolbox/config/app_config.h"
#include "toolbox/motors/base_motor.h"
#include "toolbox/resources/player_storage_view.h"
#include "toolbox/safearea/tovik_safe_area.h"
#include "toolbox/waves/wave_manager.h"
#include "toolbox/events/event_types.h"
#include "toolbox/identifiers/id.h"
#include "toolbox/upgrades/upgrade_setup.h"

namespace game {

void RegisterGameClasses(eng::AppContext& app) {
    // This call also binds the views' Show and Hide by name, so data can call them as well as name
    // the classes.
    eng::ui::RegisterUiClasses(app);
    eng::render::RegisterRenderClasses(app);
    eng::physics::RegisterPhysicsClasses(app);
    eng::anim::RegisterAnimClasses(app);
    eng::tween::RegisterTweenClasses(app);
    toolbox::RegisterConfigClasses(app);
    toolbox::RegisterUpgradesClasses(app);
    toolbox::RegisterIdentifiersClasses(app);
    // The game authors none of these, but every framework class loads in its scenes.
    toolbox::RegisterSafeAreaClasses(app);
    toolbox::RegisterResourcesClasses(app);
    toolbox::RegisterCommandsClasses(app);
    toolbox::RegisterMotorsClasses(app);
    toolbox::RegisterWavesClasses(app);

    eng::ClassRegistry& classes = app.Classes();
    // The resources' "AppConfig" names this class, so the toolbox loads the game's configuration.
    classes.Register<AppConfig, toolbox::AppConfig>("GameAppConfig");
    // The second type argument names the class itself here, where the assets below name
    // eng::DataAsset.
    classes.Register<UpgradableAttributeCurves, UpgradableAttributeCurves>("UpgradableAttributeCurves");
    classes.Register<ResourcesRepositorySetup, eng::DataAsset>("ResourcesRepositorySetup");
    classes.Register<ColorSetup, eng::DataAsset>("ColorSetup");
    classes.Register<UpgradeEffect, eng::DataAsset>("UpgradeEffect");

    // The string is the name data uses for the class, so renaming the C++ class leaves data
    // working while changing the string does not. Unlike the UI components, these give no list of
    // further component names.
    classes.RegisterComponent<UpgradeButton>("UpgradeButton");
    classes.RegisterComponent<MoneyDebug>("MoneyDebug");
    classes.RegisterComponent<CollectPhaseManager>("CollectPhaseManager");
    classes.RegisterComponent<AttackPhaseManager>("AttackPhaseManager");
    classes.RegisterComponent<MainMenuView>("MainMenuView");
    classes.RegisterComponent<TapToPlayButton>("TapToPlayButton");

    // Events take no name string and are registered on EventTypes itself rather than on app, so
    // they are not part of the context's class registry.
    toolbox::EventTypes::Register<SaveEvent>();
    toolbox::EventTypes::Register<UpgradeEvent>();
    toolbox::EventTypes::Register<MoneyChangedEvent>();

    // The other areas of the game register their own.
    RegisterHoleClasses(app);
    // Classes of these areas are listed in the area's own function; the ones registered by hand
    // above come from the config, upgrades, phases and screens folders.
    RegisterSoldierClasses(app);
    RegisterAttackClasses(app);
    RegisterBattleClasses(app);
    RegisterCameraClasses(app);
    RegisterEffectsClasses(app);
    RegisterDisplaysClasses(app);
    RegisterScreenFlowClasses(app);
}

}  // namespace game

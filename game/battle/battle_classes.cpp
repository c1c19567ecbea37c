/*
 * Registers the battle's component types under fixed strings, and an event type with the toolbox's
 * own registry. The strings are what a lookup by name must match, so renaming a C++ class leaves
 * lookups intact while changing a string breaks them.
 */
#include "game/battle/battle_classes.h"

#include "engine/core/app_context.h"
#include "game/battle/battle_arena.h"
#include "game/battle/first_soldier_placed_event.h"
#include "game/battle/soldier_bag.h"
#include "game/battle/soldier_button.h"
#include "game/battle/soldier_creator.h"
#include "game/battle/territory.h"
#include "toolbox/events/event_types.h"

namespace game {

void RegisterBattleClasses(eng::AppContext& app) {
    eng::ClassRegistry& classes = app.Classes();
    classes.RegisterComponent<SoldierBag>("SoldierBag");
    classes.RegisterComponent<SoldierButton>("SoldierButton");
    classes.RegisterComponent<SoldierCreator>("SoldierCreator");
    classes.RegisterComponent<Territory>("Territory");
    classes.RegisterComponent<BattleArena>("BattleArena");
    toolbox::EventTypes::Register<FirstSoldierPlacedEvent>();
}

}  // namespace game

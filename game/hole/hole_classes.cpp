/*
 * Registers the components of the hole and its items with the class registry, then two item events
 * with the toolbox's event types. The names given here are the ones the registry knows the classes
 * by, so they have to match the names used to ask for them.
 */
#include "game/hole/hole_classes.h"

#include "engine/core/app_context.h"
#include "game/hole/gravity_source.h"
#include "game/hole/hole_level.h"
#include "game/hole/hole_manager.h"
#include "game/hole/hole_movement.h"
#include "game/items/collectable_item.h"
#include "game/items/collected_soldiers.h"
#include "game/items/destroy_if_not_collected.h"
#include "game/items/item_events.h"
#include "game/items/item_swallower.h"
#include "toolbox/events/event_types.h"

namespace game {

void RegisterHoleClasses(eng::AppContext& app) {
    eng::ClassRegistry& classes = app.Classes();
    classes.RegisterComponent<HoleMovement>("HoleMovement");
    classes.RegisterComponent<HoleManager>("HoleManager");
    classes.RegisterComponent<GravitySource>("GravitySource");
    classes.RegisterComponent<HoleLevel>("HoleLevel");
    classes.RegisterComponent<CollectableItem>("CollectableItem");
    classes.RegisterComponent<ItemSwallower>("ItemSwallower");
    classes.RegisterComponent<CollectedSoldiers>("CollectedSoldiers");
    classes.RegisterComponent<DestroyIfNotCollected>("DestroyIfNotCollected");

    // HoleLevel listens for the swallowed event on the event bus and adds its experience to the
    // total.
    toolbox::EventTypes::Register<ItemSwallowedEvent>();
    toolbox::EventTypes::Register<ItemPouredEvent>();
}

}  // namespace game

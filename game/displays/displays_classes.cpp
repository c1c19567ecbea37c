/*
 * Registers the display components under the names given here, along with the event type that
 * carries level progress.
 */
#include "game/displays/displays_classes.h"

#include "engine/core/app_context.h"
#include "game/displays/level_progress_change_event.h"
#include "game/displays/money_view.h"
#include "game/displays/player_level_view.h"
#include "game/displays/progress_view.h"
#include "game/displays/timer_view.h"
#include "toolbox/events/event_types.h"

namespace game {

void RegisterDisplaysClasses(eng::AppContext& app) {
    eng::ClassRegistry& classes = app.Classes();
    classes.RegisterComponent<MoneyView>("MoneyView");
    classes.RegisterComponent<TimerView>("TimerView");
    classes.RegisterComponent<ProgressView>("ProgressView");
    classes.RegisterComponent<PlayerLevelView>("PlayerLevelView");
    // This is an event and not a component, so it goes to the EventTypes registry, which is
    // reached without the app context.
    toolbox::EventTypes::Register<LevelProgressChangeEvent>();
}

}  // namespace game

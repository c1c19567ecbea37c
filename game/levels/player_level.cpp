/*
 * Keeps a persistent level counter driven by game state changes. The constructor loads it and
 * subscribes; each change to Success raises and stores it.
 */
#include "game/levels/player_level.h"

#include <limits>

#include "game/config/save_store.h"
#include "toolbox/events/event_bus.h"
#include "toolbox/state/lifecycle_events.h"

namespace game {

PlayerLevel::PlayerLevel() : current_(SaveStore().LoadInt(SaveKeys::PlayerLevel, 1)) {
    subscription_ = toolbox::RequireEventBus().AsObservable<toolbox::AfterGameStateChanged>().Subscribe(
        [this](const toolbox::AfterGameStateChanged& e) {
            if (e.NewState != toolbox::GameState::Success) return;
            // At the largest int the level stays put, since signed overflow is undefined.
            if (current_ < std::numeric_limits<int>::max()) ++current_;
            Save();
        });
}

PlayerLevel::~PlayerLevel() {
    // The callback holds a raw this, so it must not outlive the object.
    if (subscription_) subscription_->Dispose();
}

void PlayerLevel::Save() { SaveStore().SaveInt(SaveKeys::PlayerLevel, current_); }

}  // namespace game

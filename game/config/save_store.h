#pragma once
// The game's progress store and the keys it keeps there. Everything the game
// saves goes through SaveStore(): the process's save file, unless a test or
// the runner put another store in its place.

#include "engine/save/save_store.h"
#include "toolbox/events/event.h"

namespace game {

struct SaveKeys {
    static constexpr const char* Money = "Money";
    static constexpr const char* LevelIndex = "LevelIndex";
    static constexpr const char* HoleSpeedLevel = "HoleSpeedLevel";
    static constexpr const char* HoleSizeLevel = "HoleSizeLevel";
    static constexpr const char* CollectPhaseTimeLevel = "CollectPhaseTimeLevel";
    static constexpr const char* PlayerLevel = "PlayerLevel";
    static constexpr const char* LoadTutorialPassed = "LoadTutorialPassed";
};

eng::save::ISaveStore& SaveStore();
// Uses `store` (not owned; it must outlive its use) until reset with nullptr.
// The choice lives in the application context, so a context reset forgets it.
void UseSaveStore(eng::save::ISaveStore* store);

// Asks for the progress to be written. Carries nothing.
class SaveEvent : public toolbox::IEvent {
public:
    SaveEvent() = default;
    toolbox::IEventSender* Sender() const override { return nullptr; }
};

}  // namespace game

#pragma once
// The player's level: the saved "PlayerLevel" (1 when absent), one more with
// every won level, saved at once after each rise.

#include "engine/core/disposable.h"

namespace game {

class PlayerLevel {
public:
    PlayerLevel();
    ~PlayerLevel();
    PlayerLevel(const PlayerLevel&) = delete;
    PlayerLevel& operator=(const PlayerLevel&) = delete;

    int Current() const { return current_; }

private:
    void Save();

    int current_;
    eng::DisposablePtr subscription_;
};

}  // namespace game

#pragma once
// Returns the game to the main menu after every level load but the first
// (Game::Initialize does that one), once LevelLoadingComplete has reached
// every observer of the state.

#include <memory>

#include "engine/core/disposable.h"

namespace toolbox {
class Game;
}

namespace game {

class SceneManagement {
public:
    SceneManagement();
    ~SceneManagement();
    SceneManagement(const SceneManagement&) = delete;
    SceneManagement& operator=(const SceneManagement&) = delete;

private:
    std::shared_ptr<toolbox::Game> game_;
    eng::DisposablePtr subscription_;
};

}  // namespace game

/*
 * Fetches the Game service once during preparation and forwards each command to it.
 */
#include "toolbox/commands/game_commands.h"

#include <stdexcept>

#include "toolbox/config/service_locator.h"
#include "toolbox/state/game.h"

namespace toolbox {

void GameCommand::Initializa() {
    // Throws if Game was never registered; an entry registered empty gives null here and fails
    // later in GetGame.
    game = ServiceLocator::GetService<Game>();
}

Game& GameCommand::GetGame() const {
    if (!game)
        throw std::logic_error(
            "GameCommand: there is no Game to command (not prepared, or an empty service)");
    return *game;
}

void StartGame::Execute() {
    GetGame().StartGame();
}
void WinGame::Execute() {
    GetGame().WinGame();
}
void LoseGame::Execute() {
    GetGame().LoseGame();
}

}  // namespace toolbox

#pragma once
// Commands that move the game-state machine; each state change raises the
// state events as any other does.

#include <memory>

#include "toolbox/commands/command.h"

namespace toolbox {

class Game;

class GameCommand : public ICommand {
  public:
    // Takes the Game service; fails when none is registered.
    void Initializa() final;

  protected:
    // The prepared game; fails when the command was not prepared or the
    // registered service is empty.
    Game& GetGame() const;

    std::shared_ptr<Game> game;
};

class StartGame : public GameCommand {
  public:
    void Execute() override;
};

class WinGame : public GameCommand {
  public:
    void Execute() override;
};

class LoseGame : public GameCommand {
  public:
    void Execute() override;
};

}  // namespace toolbox
